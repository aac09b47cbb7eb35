#pragma once

#include "wizard/network/fmuCheckLAN.h"

// The network check after the RNDIS settings.
class TfmCheckRNDIS : public TfmCheckLAN
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckRNDIS(QWidget *parent = nullptr);
};
