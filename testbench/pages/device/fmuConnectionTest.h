#pragma once

#include "testbench/frame/untPages.h"

class TfmConnectionTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget *owner = nullptr);
};
