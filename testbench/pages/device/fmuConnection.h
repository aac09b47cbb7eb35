#pragma once

#include "testbench/frame/untPages.h"

class TfmConnection : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnection(QWidget *owner = nullptr);
};
