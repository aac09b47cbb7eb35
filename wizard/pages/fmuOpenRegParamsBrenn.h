#pragma once

#include "wizard/frame/ParamPages.h"

// "Открыть файл с парметрами (Brenn)": not built yet; it keeps its place in the page list.
class TfmOpenRegParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOpenRegParamsBrenn(QWidget *parent = nullptr);
};
