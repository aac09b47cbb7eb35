#pragma once

#include "testbench/frame/untPages.h"

class TfmDB : public TPage
{
    Q_OBJECT
public:
    explicit TfmDB(QWidget *owner = nullptr);
};
