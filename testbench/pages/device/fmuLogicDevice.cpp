#include "testbench/pages/device/fmuLogicDevice.h"

TfmLogicDevice::TfmLogicDevice(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmLogicDevice"));
    setWindowTitle(QStringLiteral("ЛУ"));
}
