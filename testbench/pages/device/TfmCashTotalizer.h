#pragma once

#include "testbench/pages/device/TotalizerListing.h"

// All cash registers 0-255 or the extended ones 4096-4522 as a listing, and
// the registers' synchronisation with the fiscal storage's counters.
class TfmCashTotalizer : public TTotalizerListPage
{
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget *owner = nullptr);

    void btnReadAllClick();
    void btnReadExCashRegClick();

private:
    // Registers first to last; the extended ones print counts as integers.
    void ReadCashRegisters(const QString &caption, int first, int last, bool extended);
};
