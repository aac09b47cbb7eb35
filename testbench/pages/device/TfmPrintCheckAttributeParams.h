#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintCheckAttributeParams : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintCheckAttributeParams(QWidget *owner = nullptr);
};
