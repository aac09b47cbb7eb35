#pragma once

#include "testbench/frame/untPages.h"

class TfmFNKTN : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget *owner = nullptr);
};
