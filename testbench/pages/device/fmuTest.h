#pragma once

#include "testbench/frame/untPages.h"

class TfmTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmTest(QWidget *owner = nullptr);
};
