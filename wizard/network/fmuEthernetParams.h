#pragma once

#include "wizard/network/NetworkUi.h"

// The wired interface: DHCP or a static address, and the device's port.
class TfmEthernetParams : public TNetParamsPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEthernetParams(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl5 = nullptr;
};
