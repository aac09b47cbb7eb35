/*
 * Sets up the dialog for its payment range and clears the global pointer when that instance is
 * destroyed.
 */
#include "testbench/pages/device/fmuExpayments2.h"

TfmExPayments2 *fmExPayments2 = nullptr;

TfmExPayments2::TfmExPayments2(QWidget *parent)
    : TExtraPaymentsDialog({"fmExPayments2", First, Last, 17, true, true}, parent)
{
}

TfmExPayments2::~TfmExPayments2()
{
    if (fmExPayments2 == this)
        fmExPayments2 = nullptr;
}
