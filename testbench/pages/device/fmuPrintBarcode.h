#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "Штрихкод": the driver draws a barcode as raster lines or graphics, or
// prints an EAN-13 code; then the band of the print width and the cut.
class TfmPrintBarcode : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget *owner = nullptr);

    QLineEdit *edtBarcode;
    QSpinBox *seBarWidth;
    QComboBox *cbBarcodeType;
    QComboBox *cbBarcodeAlignment;
    QComboBox *cbPrintBarcodeText;
    QSpinBox *seLineNumber;
    QSpinBox *seFirstLineNumber;
    QCheckBox *chbLineSwapBytes;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;

    void btnPrintBarcodeLineClick();
    void btnPrintBarcodeGraphClick();
    void btnPrintEAN13Click();

private:
    void PrintMaxWidthLine();
    void PrintMaxWidthGraphics();
    void Cut();
};

// The band across the print width: FontType 1, the metrics, 10 lines of
// PrintWidth div 8 bytes 0xFF; a failed step ends the action silently.
void PrintMaxWidthBand();
