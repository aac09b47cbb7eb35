#pragma once

#include <array>
#include <cstdint>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// Receipt operations: opening, positions (with the agent page's tags),
// subtotal, three closings, cash deposit and withdrawal, continued printing,
// the last document's copy, the administrator's cancellation and the
// non-clearable totals. The receipt itself lives in the device.
class TfmFNOperation : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget *owner = nullptr);

    QScrollArea *ScrollBox;
    // The position.
    QLineEdit *edtName;
    QLineEdit *edtPrice;
    QCheckBox *chkSumm1EnabledPosition;
    QLineEdit *edtSumm1Position;
    QCheckBox *chbTaxValue;
    QLineEdit *edtTaxValue;
    QLineEdit *edtQuantity;
    QCheckBox *chkDivisionalQuantity;
    QLineEdit *edtNumerator;
    QLineEdit *edtDenominator;
    QComboBox *cbCheckType;
    QComboBox *cbTax1;
    QComboBox *cbPaymentTypeSign;
    QComboBox *cbPaymentItemSign;
    QComboBox *cbMeasureUnit;
    QComboBox *cbDepartment;
    // The closing.
    QLineEdit *edtStringForPrint;
    QLineEdit *edtSumm1;
    QLineEdit *edtSumm2;
    QLineEdit *edtSumm14;
    QLineEdit *edtSumm15;
    QLineEdit *edtSumm16;
    QLineEdit *edtTaxValue1;
    QLineEdit *edtTaxValue2;
    QLineEdit *edtTaxValue3;
    QLineEdit *edtTaxValue4;
    QLineEdit *edtTaxValue5;
    QLineEdit *edtTaxValue6;
    QLineEdit *edtTaxValue7;
    QLineEdit *edtTaxValue8;
    QLineEdit *EdtTaxValue9;
    QLineEdit *edtTaxValue10;
    QLineEdit *edtTaxValue11;
    QLineEdit *edtTaxValue12;
    QLineEdit *edtRoundingSumm;
    QComboBox *cbTaxSystem;
    QLabel *lblAgent;
    QPlainTextEdit *memResult;

    QPushButton *btnOpenCheck;
    QPushButton *btnFNOpenCorrectionReceipt;
    QPushButton *btnFNOperation;
    QPushButton *btnFNOperationAgent;
    QPushButton *btnFNCloseCheckEx;
    QPushButton *FNCloseCheckEx3;
    QPushButton *FNCloseCheckEx4;
    QPushButton *btnSummEx;
    QPushButton *btnFNGetClearableSumm;
    QPushButton *btnCancelCheck;
    QPushButton *btnCashIncome;
    QPushButton *btnCashOutcome;
    QPushButton *btnContinuePrint;
    QPushButton *btnSubtotal;
    QPushButton *btnRepeatDocument;

    void btnOpenCheckClick();
    void btnFNOpenCorrectionReceiptClick();
    void btnFNOperationClick();
    void btnFNOperationAgentClick();
    void btnFNCloseCheckExClick();
    void FNCloseCheckEx3Click();
    void FNCloseCheckEx4Click();
    void btnSummExClick();
    void btnFNGetClearableSummClick();
    void btnCancelCheckClick();
    void btnCashIncomeClick();
    void btnCashOutcomeClick();
    void btnSubtotalClick();

    void FormShow();
    void chkDivisionalQuantityClick();
    void UpdateExPayments();
    int GetCheckType() const;
    void UpdateForm();

    // The extra payment sums as the last closing took them (elements 3 to 13).
    const std::array<int64_t, 14> &ExPayments() const { return FSumm; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class QuantityParse { WithRetry, Single };
    // Writes the position's properties in their order, then FNOperation.
    int AddPosition(QuantityParse parse);
    // The closing of version 2, 3 or 4 (VAT sums 1-6, 1-10, 1-12).
    void CloseCheck(int vatCount);
    void CashOperation(int (TKelvo::*Operation)());
    void AddLine(const QString &Text);
    QLineEdit *TaxValueEdit(int n) const;

    std::array<int64_t, 14> FSumm{}; // elements 3 to 13; amount x 10000
};

namespace FNOperation {
// The quantity of "Добавить позицию v2": the user's format, else once more
// with every "," made "." (or every "." made ","); the last parse's failure
// raises the conversion error.
double QuantityOf(const QString &Text);
} // namespace FNOperation
