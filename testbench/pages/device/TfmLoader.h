#pragma once

#include "testbench/frame/untPages.h"

class TfmLoader : public TPage
{
    Q_OBJECT
public:
    explicit TfmLoader(QWidget *owner = nullptr);
};
