#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// Paper feed, the technological test run, cut, continue after a paper break
// and the control-tape operation.
class TfmPrintOperations : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget *owner = nullptr);

    QSpinBox *seStringQuantity;
    QCheckBox *chbUseReceiptRibbon2;
    QCheckBox *chbUseJournalRibbon2;
    QCheckBox *chkUseSlipDocument;
    QSpinBox *sePeriod;
    QComboBox *cbCutType;
    QComboBox *cbJrnOperationType;

    void btnFeedDocumentClick();
    void btnTestClick();
    void btnCutCheckClick();
    void btnJournalOperationClick();
};
