#pragma once

#include "testbench/frame/untPages.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The receipt database's two optional inputs as rows of form, and the note
// that explains them (a label of page, for the caller to place).
QLabel *AddReceiptDBRows(QWidget *page, QFormLayout *form, QLineEdit *serial, QLineEdit *path);

// A document of the driver's receipt database: found and shown, or printed.
class TfmDB : public TPage
{
    Q_OBJECT
public:
    explicit TfmDB(QWidget *owner = nullptr);

    QLineEdit *edtDocumentNumber;
    QLineEdit *edtSerialNumber;
    QLineEdit *edtDBFilePath;
    QPushButton *btnDBFindDocument;
    QPushButton *btnDBFindDocumentDBPrintDocument;
    QLineEdit *edtFiscalSign;
    QLineEdit *edtDateTime;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtSumm;
    QPlainTextEdit *Memo;

    void btnDBFindDocumentClick();
    void btnDBFindDocumentDBPrintDocumentClick();

private:
    // Clears the outputs and sets the inputs; false when the operation failed.
    bool Lookup(int (TKelvo::*Operation)());
};
