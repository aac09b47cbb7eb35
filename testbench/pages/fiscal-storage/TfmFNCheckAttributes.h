#pragma once

#include "testbench/frame/untPages.h"

class TfmFNCheckAttributes : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget *owner = nullptr);
};
