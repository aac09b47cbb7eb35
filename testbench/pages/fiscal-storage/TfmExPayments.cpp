/*
 * Gives the shared payments dialog its range and clears the global pointer when that instance is
 * destroyed.
 */
#include "testbench/pages/fiscal-storage/TfmExPayments.h"

TfmExPayments *fmExPayments = nullptr;

TfmExPayments::TfmExPayments(QWidget *parent)
    : TExtraPaymentsDialog({"fmExPayments", First, Last, Last, false, false}, parent)
{
}

TfmExPayments::~TfmExPayments()
{
    if (fmExPayments == this)
        fmExPayments = nullptr;
}
