#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// One printer symbology: the printer's code and the text of the list.
struct TBarcode
{
    int BarcodeType;
    const char *Description;
};

// One sample of the print-all run.
struct TBarcodeParams
{
    const char *Text;
    const char *Barcode;
    int BarcodeType;
};

extern const TBarcode Barcodes[18];
extern const TBarcodeParams BarcodeSamples[17];

// "Штрихкод 2": the printer draws the barcode itself; a sample of every
// symbology in one run.
class TfmPrintBarcodePrinter : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget *owner = nullptr);

    QLineEdit *edtBarcode;
    QSpinBox *seBarWidth;
    QComboBox *cbBarcodeType;
    QSpinBox *seLineNumber;
    QSpinBox *seFontType;
    QSpinBox *seHRIPosition;
    QCheckBox *chbCutPaper;
    QCheckBox *chbPrintMaxWidth;

    void btnPrintBarcodeClick();
    void btnPrintAllClick();

private:
    void WriteCommon();
    void Finish();
};
