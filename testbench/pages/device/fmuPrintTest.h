#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget *owner = nullptr);
};
