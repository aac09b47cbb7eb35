#pragma once

#include "testbench/frame/ExtraPaymentsDialog.h"

// The amounts of the payment types 5 to 16; the edit of sum 16 is named
// edtSumm17 (the name of its saved value).
class TfmExPayments2 : public TExtraPaymentsDialog
{
    Q_OBJECT
public:
    static constexpr int First = 5;
    static constexpr int Last = 16;

    explicit TfmExPayments2(QWidget *parent = nullptr);
    ~TfmExPayments2() override;
};

extern TfmExPayments2 *fmExPayments2;
