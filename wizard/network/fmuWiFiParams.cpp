#include "wizard/network/fmuWiFiParams.h"

TfmWiFiParams::TfmWiFiParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(QStringLiteral("Настройки подключения WiFi"));
}
