#pragma once

#include "wizard/frame/ParamPages.h"

// "Настройки подключения RNDIS": not built yet; it keeps its place in the page list.
class TfmRNDISParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRNDISParams(QWidget *parent = nullptr);
};
