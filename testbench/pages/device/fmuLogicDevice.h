#pragma once

#include "testbench/frame/untPages.h"

class TfmLogicDevice : public TPage
{
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget *owner = nullptr);
};
