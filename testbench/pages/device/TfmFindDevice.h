#pragma once

#include "testbench/frame/untPages.h"

class TfmFindDevice : public TPage
{
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget *owner = nullptr);
};
