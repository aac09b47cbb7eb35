#pragma once

#include "wizard/frame/ParamPages.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The customer mode's first step: the device's identification saved as the
// customer's device-parameter file.
class TfmKKTParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmKKTParamsBrenn(QWidget *parent = nullptr);

    void Next() override;

    QLineEdit *edtFactoryCode = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbbModelFN = nullptr;
    QLabel *lbl1 = nullptr;
};
