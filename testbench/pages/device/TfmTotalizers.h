#pragma once

#include "testbench/frame/untPages.h"

class TfmTotalizers : public TPage
{
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget *owner = nullptr);
};
