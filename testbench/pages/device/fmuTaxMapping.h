#pragma once

#include "testbench/frame/untPages.h"

class TfmTaxMapping : public TPage
{
    Q_OBJECT
public:
    explicit TfmTaxMapping(QWidget *owner = nullptr);
};
