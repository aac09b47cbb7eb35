#pragma once

#include "wizard/network/NetworkUi.h"

// The network over the USB cable: always a static address.
class TfmRNDISParams : public TNetParamsPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRNDISParams(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl5 = nullptr;
};
