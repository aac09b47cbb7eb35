#pragma once

#include "testbench/frame/ReportPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// One string printed in one of four ways, the memo printed line by line in a
// chosen font, the non-fiscal document opened and closed.
class TfmPrintText : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget *owner = nullptr);

    QLineEdit *edtStringForPrinting;
    QSpinBox *seFontType;
    QCheckBox *chbUseReceiptRibbon;
    QCheckBox *chbUseJournalRibbon;
    QCheckBox *chbUseSlipDocument;
    QCheckBox *chbCarryStrings;
    QCheckBox *chbDelayedPrint;
    QCheckBox *chkUseSlipCheck;
    QLabel *lblStrCount;
    QPushButton *btnStop;

    void UpdatePage() override;
    void EnableButtons(bool value) override;

    void btnPrintStringClick();
    void btnPrintWideStringClick();
    void btnPrintStringWithFontClick();
    void btnPrintStringWithWrapClick();
    void btnPrintClick();
    void btnStopClick();
    void btnOpenFileClick();
    void btnSaveToFileClick();

private:
    // The ribbon, slip, wrap and delayed flags, in this order.
    void WriteFlags();
    void UpdateCount();

    bool FStopFlag = false;
};
