#pragma once

#include "testbench/frame/untPages.h"

class TfmMinimizeEF : public TPage
{
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *owner = nullptr);
};
