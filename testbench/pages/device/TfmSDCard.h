#pragma once

#include "testbench/frame/untPages.h"

class TfmSDCard : public TPage
{
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget *owner = nullptr);
};
