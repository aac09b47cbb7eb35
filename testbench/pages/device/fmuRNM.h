#pragma once

#include "testbench/frame/untPages.h"

class TfmRNM : public TPage
{
    Q_OBJECT
public:
    explicit TfmRNM(QWidget *owner = nullptr);
};
