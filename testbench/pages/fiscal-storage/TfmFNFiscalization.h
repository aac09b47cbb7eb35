#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TDropDownComboBox;

// Registration and re-registration of the fiscal storage, and its
// registration results and registration document read back.
class TfmFNFiscalization : public TPage, public TReportLines
{
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget *owner = nullptr);

    QScrollArea *ScrollBox;
    QLineEdit *edtINN;
    QComboBox *cbINNType;
    QLineEdit *edtKKTRegistrationNumber;
    QCheckBox *chbTax0;
    QCheckBox *chbTax1;
    QCheckBox *chbTax2;
    QCheckBox *chbTax4;
    QCheckBox *chbTax5;
    QLineEdit *edtTaxType;
    // chbWorkmode0, chbWorkMode1 .. chbWorkMode7: bits 0 to 7 of the work mode.
    QCheckBox *chbWorkMode[8];
    QLineEdit *edtWorkMode;
    // chkWorkModeEx0 .. chkWorkModeEx7: bits 0 to 7 of the extended work mode.
    QCheckBox *chkWorkModeEx[8];
    QLineEdit *edtWorkModeEx;
    QLineEdit *edtAutomatNumber;
    QLineEdit *edtReasonCodeEx;
    QPushButton *btn1;
    TDropDownComboBox *cbReportTypeInt;
    QComboBox *cbReasonCode;
    QLineEdit *edtRegistrationNumber;
    QLineEdit *edtTagNumber;
    QLabel *lblOSU;
    QPushButton *btnFNBeginFiscalization;
    QPushButton *btnFNFiscalization;
    QPushButton *btnFNBuildReregistrationReport;
    QPushButton *btnFNGetFiscalizationResult;
    QPushButton *btnFNGetFiscalizationResultByNumber;
    QPushButton *btnReadRegistrationDoc;
    QPushButton *btnReadRegistrationTag;
    QPlainTextEdit *Memo;

    // Writing: registration reports.
    void btnFNBeginFiscalizationClick();
    void btnFNFiscalizationClick();
    void btnFNBuildReregistrationReportClick();
    void TaxSystemClick();
    void WorkModeClick();
    void btn1Click();
    void FormShow();
    void cbINNTypeChange();
    void cbReportTypeIntDropDown();
    // Reading: results and the registration document.
    void btnFNGetFiscalizationResultClick();
    void btnFNGetFiscalizationResultByNumberClick();
    void btnReadRegistrationDocClick();
    void btnReadRegistrationTagClick();

    // False when a starred setting needs OSU support that is missing and the
    // user chose Cancel.
    bool CheckAndQueryforOSU();
    void UpdateForm();

    void AddTaxSystem();
    void AddWorkMode();
    void AddWorkModeEx(int Value);
    void AddRegistrationReasonCodeEx();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CheckINNLength();
    void BuildReport(bool reregistration);
    // edtReasonCodeEx as the 32-bit code; any other text raises.
    uint32_t ReasonCodeEx() const;
    uint8_t WorkModeExFromBoxes() const;
    // The tax boxes with their bits.
    QList<QPair<QCheckBox *, int>> TaxBoxes() const;
    void AddResults(const QString &header, const QString &innOfd, bool trimINN, int workModeEx);
};

namespace FNFiscalization {
// The re-registration reason: 0 none (an empty text), 1 to 4 their texts,
// any other code "Неизвестный код".
QString ReasonCodeToStr(int Code);
} // namespace FNFiscalization
