#pragma once

#include "testbench/frame/untPages.h"

class TfmDBSession : public TPage
{
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget *owner = nullptr);
};
