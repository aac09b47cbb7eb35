#pragma once

#include "testbench/frame/untPages.h"

class TfmFNData : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNData(QWidget *owner = nullptr);
};
