#pragma once

#include "wizard/frame/ParamPages.h"

// "Регистрация ККТ": not built yet; it keeps its place in the page list.
class TfmFiscalizationBefore : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationBefore(QWidget *parent = nullptr);
};
