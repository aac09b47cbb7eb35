#include "testbench/pages/device/fmuPrintHeader.h"

TfmPrintHeader::TfmPrintHeader(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintHeader"));
    setWindowTitle(QStringLiteral("Клише"));
}
