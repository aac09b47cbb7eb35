#include "testbench/pages/device/TfmTotalizers.h"

TfmTotalizers::TfmTotalizers(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTotalizers"));
    setWindowTitle(QStringLiteral("Регистры"));
}
