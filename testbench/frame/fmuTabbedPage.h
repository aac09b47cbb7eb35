#pragma once

#include "testbench/frame/PageControl.h"
#include "testbench/frame/untPages.h"

// A group page: one tab per test page, the tabs in as many rows as they
// need. Moving to another tab calls
// UpdateObject of the page left, then UpdatePage of the page shown.
class TfmTabbedPage : public TPage
{
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget *owner = nullptr);

    void UpdatePage() override;
    void UpdateObject() override;

    // The page on a tab (the first TPage on its sheet, or in the sheet's
    // scroll area), or null.
    TPage *TabPage(int index) const;
    // Appends a tab sheet; no page is told.
    int AddSheet(QWidget *sheet, const QString &caption);
    // Selects a tab from the program: no page is told.
    void SetActiveTab(int index);

    TPageControl *PageControl;

private:
    void PageControlChange(int index);

    int FLastIndex = -1;
};
