#pragma once

#include "testbench/frame/untPages.h"

class TfmFNTag : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget *owner = nullptr);
};
