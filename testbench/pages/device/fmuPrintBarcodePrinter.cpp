/*
 * Has the printer draw barcodes itself, either one chosen on the page or a run of samples.
 * WriteCommon sets the properties both ways share, the handler adds BarcodeType and BarCode and
 * calls PrintBarcodeUsingPrinter, and Finish does the optional cut and band. Barcodes fills the
 * list and BarcodeSamples drives the run; each row in both carries the printer's code as a number,
 * because the codes have gaps and cannot be taken from the position.
 */
#include "testbench/pages/device/fmuPrintBarcodePrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/GraphicsPrinting.h"
#include "testbench/pages/device/fmuPrintBarcode.h"

// The codes skip 9, 18 and 19, so from PDF417 on the index and the code differ: PDF417 has index 9
// and code 10. The size is also in the header's extern declaration and must change there too. That
// declaration also gives this const array external linkage, which C++ would otherwise deny it.
const TBarcode Barcodes[18] = {
    {0, "UPC-A"},
    {1, "UPC-E"},
    {2, "EAN13 (JAN)"},
    {3, "EAN8 (JAN)"},
    {4, "CODE39"},
    {5, "ITF"},
    {6, "CODABAR"},
    {7, "CODE93"},
    {8, "CODE128"},
    {10, "PDF417"},
    {11, "GS1 Omnidirectional"},
    {12, "GS1 Truncated"},
    {13, "GS1 Limited"},
    {14, "GS1 Expanded"},
    {15, "GS1 Stacked"},
    {16, "GS1 Stacked Omnidirectional"},
    {17, "GS1 Expanded Stacked"},
    {20, "CODE32"},
};

// The texts suit their symbologies: EAN13 and EAN8 get 12 and 7 digits, one short of the full
// code, whose last digit is a check digit, and CODABAR has its start and stop letters around the
// digits. CODE32 is in Barcodes but has no row here, so the run does not print it.
const TBarcodeParams BarcodeSamples[17] = {
    {"UPC-A: ", "123456789012", 0},
    {"UPC-E: ", "123456789012", 1},
    {"EAN13: ", "123456789012", 2},
    {"EAN8: ", "1234567", 3},
    {"CODE39: ", "123456789012", 4},
    {"ITF25: ", "123456789012", 5},
    {"CODABAR: ", "A123456789012D", 6},
    {"CODE93: ", "123456789012", 7},
    {"CODE128: ", "123456789012", 8},
    {"PDF417: ", "123456789012", 10},
    {"GS1 DataBar Omnidirectional: ", "1234567890123", 11},
    {"GS1 DataBar Truncated: ", "1234567890123", 12},
    {"GS1 DataBar Limited: ", "1234567890123", 13},
    {"GS1 DataBar Expanded: ", "123456789012", 14},
    {"GS1 DataBar Stacked: ", "1234567890123", 15},
    {"GS1 DataBar Stacked Omnidirectional: ", "1234567890123", 16},
    {"GS1 DataBar Expanded Stacked: ", "123456789012", 17},
};

namespace {

constexpr int Pause = 100;

const TButtonRow<TfmPrintBarcodePrinter> Buttons[] = {
    {"btnPrintBarcode", "Печать штрихкода средствами принтера", "PrintBarcodeUsingPrinter",
     &TfmPrintBarcodePrinter::btnPrintBarcodeClick},
    {"btnPrintAll", "Печатать все штрих-коды", nullptr, &TfmPrintBarcodePrinter::btnPrintAllClick},
};


} // namespace

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBarcodePrinter"));
    setWindowTitle(QStringLiteral("Штрихкод 2"));

    edtBarcode = Named(new QLineEdit(QStringLiteral("12345678901234567890"), this), "edtBarcode");
    edtBarcode->setMaxLength(4096);
    seBarWidth = SpinEdit(this, "seBarWidth", 0, 255, 2);
    cbBarcodeType = Named(new QComboBox(this), "cbBarcodeType");
    // The code travels with the entry as item data, so the list can be reordered without touching
    // btnPrintBarcodeClick.
    for (const TBarcode &b : Barcodes)
        cbBarcodeType->addItem(QString::fromUtf8(b.Description), b.BarcodeType);
    cbBarcodeType->setCurrentIndex(0);
    seLineNumber = SpinEdit(this, "seLineNumber", 0, 1199, 100);
    seFontType = SpinEdit(this, "seFontType", 0, 255, 0);
    seHRIPosition = SpinEdit(this, "seHRIPosition", 0, 255, 0);
    chbCutPaper = CheckBox(this, "chbCutPaper", "Выполнять отрезку", true);
    chbPrintMaxWidth = CheckBox(this, "chbPrintMaxWidth", "Печатать максимальную ширину", true);

    auto *form = new QFormLayout;
    form->addRow(FormLabel(this, "Данные штрихкода:"), edtBarcode);
    form->addRow(FormLabel(this, "Ширина штриха, точек:"), seBarWidth);
    form->addRow(FormLabel(this, "Тип штрихкода:"), cbBarcodeType);
    form->addRow(FormLabel(this, "Высота штрихкода, точек:"), seLineNumber);
    form->addRow(FormLabel(this, "Шрифт HRI"), seFontType);
    form->addRow(FormLabel(this, "Позиция HRI:"), seHRIPosition);
    form->addRow(chbCutPaper);
    form->addRow(chbPrintMaxWidth);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 2);
    buttons->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Has to run before each print or run of prints. BarcodeType and BarCode are left to the callers,
// because they take them from different places.
void TfmPrintBarcodePrinter::WriteCommon()
{
    TDriver &d = Driver();
    d.LineNumber = seLineNumber->value();
    d.BarWidth = seBarWidth->value();
    d.HRIPosition = seHRIPosition->value();
    d.FontType = seFontType->value();
}

void TfmPrintBarcodePrinter::btnPrintBarcodeClick()
{
    TDriver &d = Driver();
    WriteCommon();
    // The item data, not the index, is the printer's code.
    d.BarcodeType = cbBarcodeType->currentData().toInt();
    d.BarCode = edtBarcode->text();
    Check(d.PrintBarcodeUsingPrinter());
    Finish();
}

void TfmPrintBarcodePrinter::btnPrintAllClick()
{
    TDriver &d = Driver();
    // Set once for the whole run; the loop adds only StringForPrinting, BarcodeType and BarCode.
    WriteCommon();
    for (const TBarcodeParams &sample : BarcodeSamples) {
        // A rule of 35 dashes parts the samples. PrintString has no argument, so the property is
        // filled anew before each of the two calls.
        d.StringForPrinting = QString(35, QLatin1Char('-'));
        Check(d.PrintString());
        d.StringForPrinting = QString::fromUtf8(sample.Text);
        Check(d.PrintString());
        d.BarcodeType = sample.BarcodeType;
        d.BarCode = QString::fromUtf8(sample.Barcode);
        Check(d.PrintBarcodeUsingPrinter());
    }
    // Called after the loop, so all samples share one strip with a single cut at its end.
    Finish();
}

// The cut first, so the band starts the next receipt.
void TfmPrintBarcodePrinter::Finish()
{
    if (chbCutPaper->isChecked())
        CutPaper(Driver(), 0, Pause);
    // The band leaves FontType at 1 and LineNumber at 10 in the driver, so the next print needs
    // WriteCommon to put the page's values back.
    if (chbPrintMaxWidth->isChecked())
        PrintMaxWidthBand();
}
