#include "testbench/pages/device/fmuPrintBuffer.h"

TfmPrintBuffer::TfmPrintBuffer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBuffer"));
    setWindowTitle(QStringLiteral("Буфер"));
}
