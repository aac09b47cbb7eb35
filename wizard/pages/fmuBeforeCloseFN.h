#pragma once

#include "wizard/frame/ParamPages.h"

// "Закрытие архива ФН": not built yet; it keeps its place in the page list.
class TfmBeforeCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmBeforeCloseFN(QWidget *parent = nullptr);
};
