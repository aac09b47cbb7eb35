#pragma once

#include "wizard/frame/ParamPages.h"

class QComboBox;
class QLabel;
class QLineEdit;

// What the customer's parameter file lacks: the cashier, the two addresses,
// the format version and, for a re-registration, its reason.
class TfmRegParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRegParamsBrenn(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLineEdit *edtCashierName = nullptr;
    QLineEdit *edtCashierPosition = nullptr;
    QLineEdit *edtCashierINN = nullptr;
    QLineEdit *edtFNSSite = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QComboBox *cbbFFD = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbbReasonCode = nullptr;
    QLabel *lbl1 = nullptr;
};
