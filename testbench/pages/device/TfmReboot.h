/*
 * Declares a page that has a constructor and nothing else.
 */
#pragma once

#include "testbench/frame/untPages.h"

// Restarts the device.
class TfmReboot : public TPage
{
    Q_OBJECT
public:
    explicit TfmReboot(QWidget *owner = nullptr);
};
