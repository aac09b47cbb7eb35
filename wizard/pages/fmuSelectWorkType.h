#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;
class QListWidget;

// The task: registration, re-registration, reports, archive closing, the
// link to the fiscal data operator.
class TfmSelectWorkType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectWorkType(QWidget *parent = nullptr);

    void PageShow() override;
    void Next() override;

    QLabel *lblDevice = nullptr;
    QListWidget *listBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
