#pragma once

#include "testbench/frame/untPages.h"

class TfmTable : public TPage
{
    Q_OBJECT
public:
    explicit TfmTable(QWidget *owner = nullptr);
};
