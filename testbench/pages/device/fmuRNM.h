#pragma once

#include <QByteArray>

#include "testbench/frame/untPages.h"

class QLineEdit;

// A cash register's registration number from its first ten digits, the
// user's taxpayer number and the register's serial number.
class TfmRNM : public TPage
{
    Q_OBJECT
public:
    explicit TfmRNM(QWidget *owner = nullptr);

    QLineEdit *edtNumber;
    QLineEdit *edtINN;
    QLineEdit *edtSerial;
    QLineEdit *edtRNM;

    void btnOpenDrawerClick();
    void btnGetSerialClick();
};

// The number cut or padded to 10 digits, then the six-digit CRC of the
// three parts (10, 12 and 20 characters each, cut or padded with '0').
QByteArray GenerateRNM(const QByteArray &Number, const QByteArray &INN, const QByteArray &Serial);
