#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;
class QLineEdit;

// The user's taxpayer number and the register's registration number,
// checked against the register's serial number.
class TfmINN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmINN(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblInfo = nullptr;
};
