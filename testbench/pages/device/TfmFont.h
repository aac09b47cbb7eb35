#pragma once

#include "testbench/frame/untPages.h"

class TfmFont : public TPage
{
    Q_OBJECT
public:
    explicit TfmFont(QWidget *owner = nullptr);
};
