#pragma once

#include "wizard/frame/ParamPages.h"

// "Выберите тип подключения к ОФД": not built yet; it keeps its place in the page list.
class TfmSelectNetType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectNetType(QWidget *parent = nullptr);
};
