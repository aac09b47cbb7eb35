#pragma once

#include "testbench/frame/untPages.h"

class TfmIBMPrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget *owner = nullptr);
};
