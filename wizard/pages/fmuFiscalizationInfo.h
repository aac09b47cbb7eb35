#pragma once

#include "wizard/frame/ParamPages.h"

// "Печать чека о фискализации": not built yet; it keeps its place in the page list.
class TfmFiscalizationInfo : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationInfo(QWidget *parent = nullptr);
};
