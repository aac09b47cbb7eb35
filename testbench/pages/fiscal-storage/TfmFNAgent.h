#pragma once

#include "testbench/frame/untPages.h"

class TfmFNAgent : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget *owner = nullptr);
};
