#pragma once

#include "testbench/frame/untPages.h"

class TfmWares : public TPage
{
    Q_OBJECT
public:
    explicit TfmWares(QWidget *owner = nullptr);
};
