#pragma once

#include "wizard/frame/ParamPages.h"

// "Параметры Ethernet": not built yet; it keeps its place in the page list.
class TfmEthernetParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEthernetParams(QWidget *parent = nullptr);
};
