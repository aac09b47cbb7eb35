#pragma once

#include "testbench/frame/untPages.h"

class TfmTestEncoding : public TPage
{
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *owner = nullptr);
};
