#include "testbench/pages/device/fmuCashControl.h"

TfmCashControl::TfmCashControl(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashControl"));
    setWindowTitle(QStringLiteral("CashControl"));
}
