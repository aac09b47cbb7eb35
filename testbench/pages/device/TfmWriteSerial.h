#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLineEdit;

// Programming: the serial number, the decimal point and the service-centre
// password.
class TfmWriteSerial : public TPage
{
    Q_OBJECT
public:
    explicit TfmWriteSerial(QWidget *owner = nullptr);

    QLineEdit *edtSerialNumber;
    QComboBox *cbPointPosition;
    QLineEdit *edtSCPassword;
    QLineEdit *edtNewSCPassword;

    void btnSetSerialNumberClick();
    void btnSetPointPositionClick();
    void btnSetSCPasswordClick();
};
