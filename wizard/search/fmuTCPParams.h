#pragma once

#include "wizard/frame/ParamPages.h"

// "Параметры подключения по TCP": not built yet; it keeps its place in the page list.
class TfmTCPParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmTCPParams(QWidget *parent = nullptr);
};
