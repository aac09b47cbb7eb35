#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintHeader : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget *owner = nullptr);
};
