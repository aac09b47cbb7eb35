#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintImage2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget *owner = nullptr);
};
