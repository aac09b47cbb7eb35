#pragma once

#include "testbench/frame/untPages.h"

class TfmReadDump : public TPage
{
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget *owner = nullptr);
};
