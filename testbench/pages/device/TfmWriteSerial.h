#pragma once

#include "testbench/frame/untPages.h"

class TfmWriteSerial : public TPage
{
    Q_OBJECT
public:
    explicit TfmWriteSerial(QWidget *owner = nullptr);
};
