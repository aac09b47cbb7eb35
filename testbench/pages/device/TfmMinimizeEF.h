#pragma once

#include "testbench/pages/device/BitMaskPage.h"

// Field 28 of table 17: the tags the device leaves out of the electronic form.
class TfmMinimizeEF : public TBitMaskPage
{
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *owner = nullptr);
};
