#pragma once

#include "testbench/frame/untPages.h"

class TfmFNKTN2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget *owner = nullptr);
};
