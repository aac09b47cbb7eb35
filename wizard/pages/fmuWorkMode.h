#pragma once

#include "wizard/frame/ParamPages.h"

// "Тип налогообложения и режим работы ККТ": not built yet; it keeps its place in the page list.
class TfmWorkMode : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWorkMode(QWidget *parent = nullptr);
};
