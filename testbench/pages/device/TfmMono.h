#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;

// Generates the token of the user's account.
class TfmMono : public TPage
{
    Q_OBJECT
public:
    explicit TfmMono(QWidget *owner = nullptr);

    QLineEdit *edtToken;

    void btnGenerateMonoTokenClick();
};
