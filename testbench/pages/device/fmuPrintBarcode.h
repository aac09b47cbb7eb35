#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintBarcode : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget *owner = nullptr);
};
