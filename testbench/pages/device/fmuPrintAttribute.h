#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintAttribute : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget *owner = nullptr);
};
