#pragma once

#include "testbench/frame/untPages.h"

class TfmFNOperation2 : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget *owner = nullptr);
};
