#pragma once

#include "testbench/frame/untPages.h"

class TfmCashDrawer : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget *owner = nullptr);
};
