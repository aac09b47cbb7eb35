#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;
class QSpinBox;

// The device's text of an error code.
class TfmCashCore : public TPage
{
    Q_OBJECT
public:
    explicit TfmCashCore(QWidget *owner = nullptr);

    QSpinBox *edtErrorCode;
    QLineEdit *edtErrorDescription;

    void btnOpenDrawerClick();
};
