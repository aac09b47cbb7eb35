#include "testbench/pages/device/TfmCashTotalizer.h"

TfmCashTotalizer::TfmCashTotalizer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashTotalizer"));
    setWindowTitle(QStringLiteral("Денежные регистры"));
}
