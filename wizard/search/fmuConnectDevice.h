#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;

// The first page: makes sure the driver is there and recent enough.
class TfmConnectDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmConnectDevice(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lbl1 = nullptr;
    QLabel *lblInfo = nullptr;
};

// The oldest driver the wizard works with, as "%d.%d.%d.%d".
QString MinDriverVersionText();
