#pragma once

#include "testbench/frame/ReportPage.h"

class QComboBox;

// The fiscal storage's non-clearable totals: the four by operation kind, the
// sixteen sums of one receipt kind, or of the four kinds in a row.
class TfmNonClearableSumm : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget *owner = nullptr);

    QComboBox *cbCheckType;

    void btnFNGetNonClearableSummClick();
    void btnFNGetNonClearableSummExClick();
    void btnReadAllNonClearableSummClick();

private:
    // The extended report of receipt kind 1 to 5.
    void AddSummEx(int kind);
    void AddSumm(const QString &label, Currency value);
};
