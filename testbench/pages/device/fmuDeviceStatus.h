#pragma once

#include "testbench/frame/untPages.h"

class TfmDeviceStatus : public TPage
{
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *owner = nullptr);
};
