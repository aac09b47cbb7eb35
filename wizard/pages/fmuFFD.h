/*
 * Shows the register's current document format in a combo box and hands the chosen one to the
 * registration parameters.
 */
#pragma once

#include "wizard/frame/ParamPages.h"

class QComboBox;
class QLabel;

// The fiscal document format the registration uses.
class TfmFFD : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFFD(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl3 = nullptr;
    QComboBox *cbbFFD = nullptr;
    QLabel *lbl2 = nullptr;
};
