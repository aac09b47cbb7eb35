#pragma once

#include "testbench/frame/untPages.h"

// The general clearing, the technological reset and the EEPROM set-up.
class TfmResetSettings : public TPage
{
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget *owner = nullptr);
};
