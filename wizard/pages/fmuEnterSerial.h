#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;
class QLineEdit;

// Gives a register that left the factory without one its serial number.
class TfmEnterSerial : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEnterSerial(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl1 = nullptr;
    QLineEdit *edtSerial = nullptr;
    QLabel *lblSerialEntered = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsSerialEntered(QString &Serial);
    void WriteSerial();
};

// The third field of a scanned label ("a;b;c" gives "c"); other texts stay.
QString ExtractSerial(const QString &Text);
// No serial number: empty, or "0" characters only.
bool IsEmptySerial(const QString &Serial);
