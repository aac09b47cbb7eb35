#pragma once

#include "testbench/pages/device/TextPrinting.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// One string printed in one of four ways, the memo printed line by line in a
// chosen font, the non-fiscal document opened and closed.
class TfmPrintText : public TMemoPrintPage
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

    void btnPrintStringClick();
    void btnPrintWideStringClick();
    void btnPrintStringWithFontClick();
    void btnPrintStringWithWrapClick();
    void btnPrintClick();

private:
    // The ribbon, slip, wrap and delayed flags, in this order.
    void WriteFlags();
};
