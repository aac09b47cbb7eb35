#pragma once

#include "testbench/frame/ReportPage.h"

// Searches the computer's ports for the device.
class TfmFindDevice : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget *owner = nullptr);

    void btnReadClick();
};
