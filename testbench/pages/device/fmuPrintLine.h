#pragma once

#include "testbench/frame/untPages.h"
#include "testbench/pages/device/GraphicsPrinting.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Линия": a raster line given in hex printed N times, or a black line.
class TfmPrintLine : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget *owner = nullptr);

    QLineEdit *edtLineData;
    QSpinBox *seLineNumber;
    QCheckBox *chbLineSwapBytes;
    TPrintFlags Flags;
    QSpinBox *seLineCount;
    QSpinBox *seByteCount;

    void btnPrintLineClick();
    void btnPrintBlackLineClick();
};
