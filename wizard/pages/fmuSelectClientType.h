#pragma once

#include "wizard/frame/ParamPages.h"

class QListWidget;

// Organisation or individual entrepreneur: the taxpayer number's length.
class TfmSelectClientType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectClientType(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
