#pragma once

#include "testbench/frame/untPages.h"

class TfmCashCore : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashCore(QWidget *owner = nullptr);
};
