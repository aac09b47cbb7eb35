#pragma once

#include "testbench/frame/untPages.h"

class TfmMono : public TPage
{
    Q_OBJECT
public:
    explicit TfmMono(QWidget *owner = nullptr);
};
