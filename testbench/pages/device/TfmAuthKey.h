#pragma once

#include "testbench/frame/untPages.h"

class QLineEdit;

// Writes, rewrites or resets the device's authorization key (16 bytes as hex).
class TfmAuthKey : public TPage
{
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget *owner = nullptr);

    // A secret: not echoed, never among the saved values.
    QLineEdit *edtAuthKey;

    void btnWriteAuthKeyClick();
    void btnRewriteAuthKeyClick();

private:
    void SendKey(int (TKelvo::*operation)());
};
