#pragma once

#include "testbench/frame/untPages.h"

class TfmResetSettings : public TPage
{
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget *owner = nullptr);
};
