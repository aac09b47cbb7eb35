#include "testbench/pages/device/fmuFullStatus.h"

TfmFullStatus::TfmFullStatus(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFullStatus"));
    setWindowTitle(QStringLiteral("Полное состояние"));
}
