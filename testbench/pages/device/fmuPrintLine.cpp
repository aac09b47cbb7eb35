#include "testbench/pages/device/fmuPrintLine.h"

TfmPrintLine::TfmPrintLine(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintLine"));
    setWindowTitle(QStringLiteral("Линия"));
}
