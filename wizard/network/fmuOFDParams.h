#pragma once

#include "wizard/frame/ParamPages.h"

// "Настройки ОФД": not built yet; it keeps its place in the page list.
class TfmOFDParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDParams(QWidget *parent = nullptr);
};
