#include "wizard/search/fmuSearchDevice.h"

TfmSearchDevice::TfmSearchDevice(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(QStringLiteral("Поиск устройств"));
}
