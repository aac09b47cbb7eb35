#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintImage : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget *owner = nullptr);
};
