#pragma once

#include "testbench/frame/untPages.h"

class TfmPrintServer : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget *owner = nullptr);
};
