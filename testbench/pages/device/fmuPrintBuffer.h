#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintBuffer : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget *owner = nullptr);
};
