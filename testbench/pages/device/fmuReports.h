#pragma once

#include "testbench/frame/untPages.h"

class TfmReports : public TPage
{
    Q_OBJECT
public:
    explicit TfmReports(QWidget *owner = nullptr);
};
