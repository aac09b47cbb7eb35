#pragma once

#include "testbench/frame/untPages.h"

class TfmFullStatus : public TPage
{
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget *owner = nullptr);
};
