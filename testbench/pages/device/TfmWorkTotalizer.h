#pragma once

#include "testbench/pages/device/TotalizerListing.h"

// The operation registers from 0 as a listing, with the 32-bit totals of the
// three pairs of 16-bit registers.
class TfmWorkTotalizer : public TTotalizerListPage
{
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget *owner = nullptr);

    void btnReadAllClick();
};
