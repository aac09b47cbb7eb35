#pragma once

#include <array>

#include "testbench/frame/ReportPage.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Correction receipts: the first version with one sum, the versions of 12, 16
// and 18 sums, their separate beginning, and the receipt with its reason
// document (tags 1179 and 1178).
class TfmFNOperation2 : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget *owner = nullptr);

    QComboBox *cbCorrectionType;
    QComboBox *cbCalculationSign;
    QComboBox *cbTaxSystem;
    std::array<QLineEdit *, 19> edtSumm{}; // 1 to 18: edtSumm1 ... edtSumm18
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;

    QPushButton *btnCorrectionReceiptWithTags;
    QPushButton *btnFNBuildCorrectionReceipt;
    QPushButton *btnFNBeginCorrectionReceipt;
    QPushButton *btnFNBuildCorrectionReceipt2;
    QPushButton *btnFNBuildCorrectionReceipt3;
    QPushButton *btnFNBuildCorrectionReceipt4;

    void btnCorrectionReceiptWithTagsClick();
    void btnFNBuildCorrectionReceiptClick();
    void btnFNBeginCorrectionReceiptClick();
    void btnFNBuildCorrectionReceipt2Click();
    void btnFNBuildCorrectionReceipt3Click();
    void btnFNBuildCorrectionReceipt4Click();

    void BeginCorrection();
    void SendTags();
    void BuildCorrection2();
    void BuildCorrection3();
    void BuildCorrection4();

private:
    // Version 2, 3 or 4 by the number of sums it carries (12, 16, 18).
    void BuildCorrection(int sumCount);
    void AddResultLines();
    int CalculationSign() const;
};
