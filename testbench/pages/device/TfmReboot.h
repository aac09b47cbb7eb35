#pragma once

#include "testbench/frame/untPages.h"

class TfmReboot : public TPage
{
    Q_OBJECT
public:
    explicit TfmReboot(QWidget *owner = nullptr);
};
