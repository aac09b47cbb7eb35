#include "testbench/pages/device/fmuExtendedService.h"

TfmExtendedService::TfmExtendedService(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmExtendedService"));
    setWindowTitle(QStringLiteral("Расширенное"));
}
