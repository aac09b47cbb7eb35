#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintText : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget *owner = nullptr);
};
