#pragma once

#include "wizard/frame/ParamPages.h"

class QLineEdit;

// The user, the cashier, the address and place of settlements, the sender
// e-mail and the cashier's taxpayer number.
class TfmUserParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmUserParams(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtOperator = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtPaymentPlace = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLineEdit *edtCashierINN = nullptr;
};

