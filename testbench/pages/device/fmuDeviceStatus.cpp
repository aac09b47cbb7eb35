#include "testbench/pages/device/fmuDeviceStatus.h"

TfmDeviceStatus::TfmDeviceStatus(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDeviceStatus"));
    setWindowTitle(QStringLiteral("Запросы"));
}
