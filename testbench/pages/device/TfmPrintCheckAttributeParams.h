#pragma once

#include "testbench/pages/device/BitMaskPage.h"

// Field 12 of table 17: the receipt attributes the device prints.
class TfmPrintCheckAttributeParams : public TBitMaskPage
{
    Q_OBJECT
public:
    explicit TfmPrintCheckAttributeParams(QWidget *owner = nullptr);
};
