#include "testbench/pages/device/TfmCashCore.h"

TfmCashCore::TfmCashCore(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashCore"));
    setWindowTitle(QStringLiteral("CashCore"));
}
