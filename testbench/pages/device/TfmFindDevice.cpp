#include "testbench/pages/device/TfmFindDevice.h"

TfmFindDevice::TfmFindDevice(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFindDevice"));
    setWindowTitle(QStringLiteral("Поиск устройства"));
}
