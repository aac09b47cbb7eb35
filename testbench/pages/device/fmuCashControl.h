#pragma once

#include "testbench/frame/untPages.h"

class TfmCashControl : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashControl(QWidget *owner = nullptr);
};
