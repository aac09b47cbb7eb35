#pragma once

#include "testbench/frame/untPages.h"

class TfmFirmwareUpdate : public TPage
{
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget *owner = nullptr);
};
