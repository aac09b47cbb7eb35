#pragma once

#include "testbench/frame/untPages.h"

class TfmCommand : public TPage
{
    Q_OBJECT
public:
    explicit TfmCommand(QWidget *owner = nullptr);
};
