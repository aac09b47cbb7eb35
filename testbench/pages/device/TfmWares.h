#pragma once

#include "testbench/frame/ReportPage.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// The device's wares database: a ware read, updated and deleted by code,
// and the ware's money registers.
class TfmWares : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmWares(QWidget *owner = nullptr);

    QSpinBox *edtWareCode;
    QLineEdit *edtStringForPrinting;
    QLineEdit *edtPrice;
    QSpinBox *edtDepartment;
    QComboBox *cbTax[4];
    QPlainTextEdit *memOut;

    void btnReadWareClick();
    void btnUpdateWareClick();
    void btnDeleteWareClick();
    void btnGetWareBaseCashRegsClick();
};

// Text as a money value in the user's number format (no group separators);
// Exception "'<text>' is not a valid floating point value" otherwise.
Currency StrToCurr(const QString &text);
