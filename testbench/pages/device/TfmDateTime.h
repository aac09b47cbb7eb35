#pragma once

#include "testbench/frame/untPages.h"

class TfmDateTime : public TPage
{
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget *owner = nullptr);
};
