#pragma once

#include "testbench/frame/untPages.h"

class TfmWorkTotalizer : public TPage
{
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget *owner = nullptr);
};
