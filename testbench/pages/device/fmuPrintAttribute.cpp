#include "testbench/pages/device/fmuPrintAttribute.h"

TfmPrintAttribute::TfmPrintAttribute(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintAttribute"));
    setWindowTitle(QStringLiteral("Реквизиты"));
}
