#include "testbench/pages/device/TfmWorkTotalizer.h"

TfmWorkTotalizer::TfmWorkTotalizer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmWorkTotalizer"));
    setWindowTitle(QStringLiteral("Операционные регистры"));
}
