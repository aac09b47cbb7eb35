#pragma once

#include "testbench/frame/untPages.h"

class TfmFNOFD : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *owner = nullptr);
};
