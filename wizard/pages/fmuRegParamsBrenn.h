#pragma once

#include "wizard/frame/ParamPages.h"

// "Параметры регистрации (Brenn)": not built yet; it keeps its place in the page list.
class TfmRegParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRegParamsBrenn(QWidget *parent = nullptr);
};
