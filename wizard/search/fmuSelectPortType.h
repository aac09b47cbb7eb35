#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;
class QLineEdit;
class QListWidget;

// Serial port or TCP, and the administrator password for the device.
class TfmSelectPortType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectPortType(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;
    QLabel *lbl1 = nullptr;
    QLineEdit *edtSysAdminPassword = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
