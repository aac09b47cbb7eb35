#pragma once

#include "testbench/frame/untPages.h"

class TfmPDF417 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget *owner = nullptr);
};
