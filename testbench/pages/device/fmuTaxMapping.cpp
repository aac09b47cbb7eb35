#include "testbench/pages/device/fmuTaxMapping.h"

TfmTaxMapping::TfmTaxMapping(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTaxMapping"));
    setWindowTitle(QStringLiteral("Маппинг налоговых ставок"));
}
