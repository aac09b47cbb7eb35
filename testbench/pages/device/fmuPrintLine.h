#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintLine : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget *owner = nullptr);
};
