#pragma once

#include "wizard/frame/ParamPages.h"

// "Проверка связи по Ethernet": not built yet; it keeps its place in the page list.
class TfmCheckEthernet : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckEthernet(QWidget *parent = nullptr);
};
