#pragma once

#include "wizard/frame/ParamPages.h"

// "Настройки подключения WiFi": not built yet; it keeps its place in the page list.
class TfmWiFiParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWiFiParams(QWidget *parent = nullptr);
};
