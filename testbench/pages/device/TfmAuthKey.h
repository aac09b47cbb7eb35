#pragma once

#include "testbench/frame/untPages.h"

class TfmAuthKey : public TPage
{
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget *owner = nullptr);
};
