#include "testbench/pages/device/fmuIBMPrinter.h"

TfmIBMPrinter::TfmIBMPrinter(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmIBMPrinter"));
    setWindowTitle(QStringLiteral("Принтер IBM"));
}
