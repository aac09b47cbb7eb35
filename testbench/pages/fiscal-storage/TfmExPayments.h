#pragma once

#include "testbench/frame/ExtraPaymentsDialog.h"

// The payment sums 3 to 13 of a receipt closing that the receipt page has no
// fields for.
class TfmExPayments : public TExtraPaymentsDialog
{
    Q_OBJECT
public:
    static constexpr int First = 3;
    static constexpr int Last = 13;

    explicit TfmExPayments(QWidget *parent = nullptr);
    ~TfmExPayments() override;
};

extern TfmExPayments *fmExPayments;
