#pragma once

#include "wizard/frame/ParamPages.h"

// "Проверка связи по RNDIS": not built yet; it keeps its place in the page list.
class TfmCheckRNDIS : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckRNDIS(QWidget *parent = nullptr);
};
