#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;

// The customer's registration-parameter file read into the registration data.
class TfmOpenRegParamsBrenn : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOpenRegParamsBrenn(QWidget *parent = nullptr);

    void Next() override;

    QLabel *lbl2 = nullptr;
};
