#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintOperations : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget *owner = nullptr);
};
