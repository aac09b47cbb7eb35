#include "testbench/pages/device/TfmCashDrawer.h"

TfmCashDrawer::TfmCashDrawer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashDrawer"));
    setWindowTitle(QStringLiteral("Денежный ящик"));
}
