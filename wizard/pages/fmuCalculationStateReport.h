#pragma once

#include "wizard/frame/ParamPages.h"

// "Отчет о текущем состоянии расчетов": not built yet; it keeps its place in the page list.
class TfmCalculationStateReport : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCalculationStateReport(QWidget *parent = nullptr);
};
