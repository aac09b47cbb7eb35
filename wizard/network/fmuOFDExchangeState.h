#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;
class QPushButton;

// Whether the device has sent all its documents to the fiscal data operator.
class TfmOFDExchangeState : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDExchangeState(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;
    void UpdateState();

    QLabel *lblInfo = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLabel *lblSerialEntered = nullptr;
};
