#pragma once

#include "wizard/frame/ParamPages.h"

// "Поиск устройств": not built yet; it keeps its place in the page list.
class TfmSearchDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSearchDevice(QWidget *parent = nullptr);
};
