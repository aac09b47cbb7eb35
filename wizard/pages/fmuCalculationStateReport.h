#pragma once

#include "wizard/frame/ParamPages.h"

// Prints the fiscal storage's report on the current state of settlements.
class TfmCalculationStateReport : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCalculationStateReport(QWidget *parent = nullptr);

    void Next() override;
};
