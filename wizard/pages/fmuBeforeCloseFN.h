#pragma once

#include "wizard/frame/ParamPages.h"

class QLineEdit;

// The cashier who closes the archive, written as the administrator's name.
class TfmBeforeCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmBeforeCloseFN(QWidget *parent = nullptr);

    void Next() override;

    QLineEdit *edtCashier = nullptr;
};
