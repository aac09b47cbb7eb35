#pragma once

#include "testbench/frame/untPages.h"

class TfmFNArchive : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget *owner = nullptr);
};
