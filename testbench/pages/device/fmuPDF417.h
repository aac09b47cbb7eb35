#pragma once

#include <QByteArray>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "PDF417": a PDF417 code of a whole file's bytes, built by the printer.
class TfmPDF417 : public TPage
{
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget *owner = nullptr);

    QComboBox *cbColumnCount;
    QSpinBox *seRowCount;
    QComboBox *cbModuleWidth;
    QComboBox *cbSymbolHeight;
    QSpinBox *seErrorCorrectionLevel;
    QComboBox *cbBarcodeAlignment;
    QCheckBox *chbCutPaper;
    QLineEdit *edtStatus;

    const QByteArray &Data() const { return FData; }

    void btnOpenFileClick();
    void btnPrintClick();
    void btnCutClick();

private:
    QByteArray FData;
};
