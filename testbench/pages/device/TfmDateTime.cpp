#include "testbench/pages/device/TfmDateTime.h"

TfmDateTime::TfmDateTime(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDateTime"));
    setWindowTitle(QStringLiteral("Дата и время"));
}
