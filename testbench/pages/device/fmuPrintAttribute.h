#pragma once

#include "testbench/frame/untPages.h"

class QPlainTextEdit;
class QSpinBox;

// One numbered attribute printed, or all 256 with a blank value.
class TfmPrintAttribute : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget *owner = nullptr);

    QSpinBox *seAttributeNumber;
    QPlainTextEdit *memAttribute;

    void btnPrintAttributeClick();
    void btnPrintAttributesClick();
};
