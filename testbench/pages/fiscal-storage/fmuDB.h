#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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
