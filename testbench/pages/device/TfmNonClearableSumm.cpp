#include "testbench/pages/device/TfmNonClearableSumm.h"

TfmNonClearableSumm::TfmNonClearableSumm(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmNonClearableSumm"));
    setWindowTitle(QStringLiteral("Необнуляемые суммы"));
}
