#pragma once

#include "wizard/network/fmuCheckLAN.h"

// The network check after the Ethernet settings.
class TfmCheckEthernet : public TfmCheckLAN
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckEthernet(QWidget *parent = nullptr);
};
