#pragma once

#include "testbench/frame/untPages.h"

class TfmFNOperation : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget *owner = nullptr);
};
