#pragma once

#include "testbench/frame/untPages.h"

class Tfm2DBarcode : public TPage
{
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget *owner = nullptr);
};
