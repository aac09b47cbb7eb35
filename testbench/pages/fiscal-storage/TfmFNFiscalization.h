#pragma once

#include "testbench/frame/untPages.h"

class TfmFNFiscalization : public TPage
{
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget *owner = nullptr);
};
