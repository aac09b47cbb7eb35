#pragma once

#include "testbench/frame/untPages.h"

class TfmNonClearableSumm : public TPage
{
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget *owner = nullptr);
};
