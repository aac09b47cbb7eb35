#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintBarcodePrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget *owner = nullptr);
};
