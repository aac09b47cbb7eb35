#pragma once

#include "wizard/frame/ParamPages.h"

// "Сохранить параметры ФР (Brenn)": not built yet; it keeps its place in the page list.
class TfmKKTParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmKKTParamsBrenn(QWidget *parent = nullptr);
};
