#pragma once

#include "wizard/network/NetworkUi.h"

// The Wi-Fi interface: network name, password, DHCP or static addresses.
class TfmWiFiParams : public TNetParamsPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWiFiParams(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lblSerial = nullptr;
    QLineEdit *edtWiFiSSID = nullptr;
    QLabel *lbl5 = nullptr;
    QLineEdit *edtWiFiPass = nullptr;
    QLabel *lbl6 = nullptr;
};
