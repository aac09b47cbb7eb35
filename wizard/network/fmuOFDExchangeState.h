#pragma once

#include "wizard/frame/ParamPages.h"

// "Проверка отправки данных в ОФД": not built yet; it keeps its place in the page list.
class TfmOFDExchangeState : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDExchangeState(QWidget *parent = nullptr);
};
