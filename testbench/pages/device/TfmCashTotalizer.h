#pragma once

#include "testbench/frame/untPages.h"

class TfmCashTotalizer : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget *owner = nullptr);
};
