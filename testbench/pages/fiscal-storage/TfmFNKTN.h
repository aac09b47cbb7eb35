#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// A code box's text with its lines joined: every CR LF pair (a line break of
// the box) removed; a line separator within a line is a lone line feed and
// stays as one.
QString CodeBoxText(const QPlainTextEdit *memo);

// Hands the product code of the current receipt item to the fiscal storage.
class TfmFNKTN : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget *owner = nullptr);
    ~TfmFNKTN() override;

    QLabel *lbl2;
    QComboBox *cbMarkingType;
    QPushButton *btnFNSendItemCodeData;
    QLabel *lblDataInfo;
    QPlainTextEdit *memBarcode;
    QRadioButton *rbASCII;
    QRadioButton *rbHEX;
    QLabel *lbl1;
    QLineEdit *edtGTIN;

    void FormCreate();
    void FormShow();
    void cbMarkingTypeChange();
    void btnFNSendItemCodeDataClick();
    void GTINEnable(bool Value);

protected:
    void showEvent(QShowEvent *event) override;
};
