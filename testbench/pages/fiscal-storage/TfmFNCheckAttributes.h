#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;

// Single and structured attributes of the receipt being formed or of its
// current item. Other pages open and close the receipt.
class TfmFNCheckAttributes : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNCheckAttributes(QWidget *owner = nullptr);

    QScrollArea *ScrollBox1;
    QLineEdit *edtCustomerEmail;
    QLineEdit *edtSenderEmail;
    QLineEdit *edtUserAttributeName;
    QLineEdit *edtUserAttributeValue;
    // The administrator password for tag 1125, kept protected; empty means
    // the driver's SysAdminPassword.
    QLineEdit *edtAdminPassword;
    QComboBox *cbCorrectionType;
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;
    QCheckBox *chkCustomer, *chkCustomerINN, *chkCustomerBirthday, *chkCustomerOrigin, *chkCustomerDocumentType,
        *chkCustomerDocumentData, *chkCustomerAddress;
    QLineEdit *edtCustomer, *edtCustomerINN, *edtCustomerOrigin, *edtCustomerDocumentData, *edtCustomerAddress;
    QDateEdit *dtCustomerBirthday;
    QComboBox *cbCustomerDocumentType;
    QCheckBox *chkOperationID, *chkOperationData, *chkOperationDateTime;
    QLineEdit *edtOperationID, *edtOperationData;
    QDateEdit *dtOperationDate;
    QTimeEdit *dtOperationTime;
    QCheckBox *chkFOIV, *chkIndustryDocDate, *chkIndustryDocNumber, *chkIndustryReqValue;
    QLineEdit *edtFOIV, *edtIndustryDocNumber, *edtIndustryReqValue;
    QDateEdit *dtIndustryDocDate;
    std::array<QCheckBox *, 6> CheckBox{};  // 1 to 5
    std::array<QLineEdit *, 21> Edit{};     // 1 to 20, four per block
    QPushButton *Button1;

    QString FCashlessError;

    void FormCreate();
    void UpdatePage();
    void cbCorrectionTypeChange();
    void CheckBox1Click(QObject *sender);
    void btnFnSendCustomerEmailClick();
    void btnSendSenderEmailClick();
    void btnSendUserAttributeClick();
    void btnTag1125Click();
    void btnSendCorrectionDataClick();
    void btnSendCustomerDataClick();
    void btnSendOperationRequisiteClick();
    void btnSendIndustryRequisiteClick();
    void btnSendIndustryRequisiteOperationClick();
    void Button1Click();
    // The first letter after "Check" is the Cyrillic Es.
    bool CheckСashlessParams();
    void BuildAndSendTags();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct IndustryMember
    {
        int tag;
        QString value;
    };
    QList<IndustryMember> IndustryMembers() const;
    std::array<uint32_t, 6> FKopecks{}; // the checked blocks' amounts, set by the check
};

namespace FNCheckAttributes {
// A payment amount in kopecks, truncated: every "." read as ",", then the
// user's number format without group separators. Nothing for a text that does
// not convert, a negative amount or one above 4294967295 kopecks.
std::optional<uint32_t> AmountKopecks(const QString &text);
} // namespace FNCheckAttributes
