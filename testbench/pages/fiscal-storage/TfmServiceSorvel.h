#pragma once

#include "testbench/frame/untPages.h"

class TfmServiceSorvel : public TPage
{
    Q_OBJECT
public:
    explicit TfmServiceSorvel(QWidget *owner = nullptr);
};
