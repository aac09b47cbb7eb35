#pragma once

#include <QByteArray>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "2D штрихкод": PDF417, Data Matrix, Aztec, QR and the QR variant 131 from
// a text, or from a file loaded into the barcode memory in 64-byte blocks.
class Tfm2DBarcode : public TPage
{
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget *owner = nullptr);

    QComboBox *cbBarcodeType;
    QSpinBox *seBarcodeDataLength;
    QSpinBox *seStartBlockNumber;
    QSpinBox *seBarcodeParameter[5];
    QLabel *lblBarcodeParameter[5];
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chbCutPaper;
    QCheckBox *chkDelayedPrint;
    QLineEdit *edtStatus;
    QLineEdit *edtBarcode;

    // The bytes of the last file read.
    const QByteArray &Data() const { return FData; }

    void btnOpenFileClick();
    void btnLoadDataClick();
    void btnPrintFileClick();
    void btnPrintStringClick();
    // The parameter labels take the captions of the chosen symbology.
    void UpdateCaptions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void WriteCommon();

    QByteArray FData;
};

// Asks for a file in the program's folder and reads it whole; false when
// cancelled. A failed read raises and leaves data as it was.
bool ReadBarcodeFile(QWidget *parent, QByteArray &data, QLineEdit *status);
