#pragma once

#include "wizard/frame/ParamPages.h"

class QListWidget;

// The cash register's network interface: Ethernet, Wi-Fi or RNDIS.
class TfmSelectNetType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectNetType(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
