#pragma once

#include "testbench/frame/untPages.h"

class TfmPresenter : public TPage
{
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget *owner = nullptr);
};
