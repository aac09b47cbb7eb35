#pragma once

#include "testbench/frame/untPages.h"

class TfmExtendedService : public TPage
{
    Q_OBJECT
public:
    explicit TfmExtendedService(QWidget *owner = nullptr);
};
