#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Document title, cliché, advertising trailer and end of document.
class TfmPrintHeader : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget *owner = nullptr);

    QLineEdit *edtDocumentName;
    QSpinBox *seDocumentNumber;
    QLineEdit *edtOpenDocumentNumber;
    QCheckBox *chkFinishDocumentMode;

    void btnPrintDocumentTitleClick();
    void btnFinishDocumentClick();
};
