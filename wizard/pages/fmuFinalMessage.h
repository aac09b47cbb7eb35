#pragma once

#include "wizard/frame/ParamPages.h"

class QLabel;

// The end of a task: "Далее >" starts again at the first page.
class TfmFinalMessage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFinalMessage(QWidget *parent = nullptr);

    void Next() override;

    QLabel *lblInfo = nullptr;
};
