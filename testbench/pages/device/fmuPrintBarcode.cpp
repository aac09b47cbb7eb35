/*
 * Prints a barcode as lines, as graphics or as EAN-13. Each handler copies the controls it needs
 * into driver properties, runs its driver method and then goes through the same tail: an optional
 * solid band, then an optional cut. The band comes in two forms: one is sent with PrintLine, the
 * other is loaded into graphics lines and drawn. PrintMaxWidthBand is a free function because the
 * page for printer-drawn barcodes calls it too.
 */
#include "testbench/pages/device/fmuPrintBarcode.h"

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
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/GraphicsPrinting.h"

namespace {

// One value serves PageWait and the last two arguments of CutPaper.
constexpr int Pause = 100;

const TButtonRow<TfmPrintBarcode> Buttons[] = {
    {"btnPrintBarcodeLine", "Печать штрихкода линией", "PrintBarcodeLine", &TfmPrintBarcode::btnPrintBarcodeLineClick},
    {"btnPrintBarcodeGraph", "Печать штрихкода графикой", "PrintBarcodeGraph",
     &TfmPrintBarcode::btnPrintBarcodeGraphClick},
    {"btnPrintEAN13", "Печать штрихкода (EAN13)", "PrintBarCode", &TfmPrintBarcode::btnPrintEAN13Click},
};

// The position in this list is the code sent as BarcodeType, so entries must keep their order
// without gaps, and the number in each text must equal its index, as with 10 for PDF417.
const char *const BarcodeTypes[] = {
    "0. Code128A (только линии)", "1. Code128B (только линии)", "2. Code128C (только линии)",
    "3. QR Code (только графика)", "4. Code128 auto", "5. Code39", "6. Code93", "7. ITF14", "8. UPCA", "9. UPCE",
    "10. PDF417 (только графика)", "11. AZTEC (только графика)", "12. ITF 2 of 5 Interleaved",
};



} // namespace

void PrintMaxWidthBand()
{
    TDriver &d = Driver();
    d.FontType = 1;
    // This call has to come before PrintWidth is read below, so that the band is sized from fresh
    // metrics.
    d.Check(d.GetFontMetrics());
    // LineNumber is a count here, the height of the band. In PrintMaxWidthGraphics the same
    // property is the number of the line being loaded.
    d.LineNumber = 10;
    // A byte covers eight dots, so a width of 576 gives 72 bytes. The division drops a remainder:
    // 580 gives 72 bytes as well.
    d.LineData = BytesToLineData(QByteArray(d.PrintWidth / 8, char(0xFF)));
    d.Check(d.PrintLine());
}

TfmPrintBarcode::TfmPrintBarcode(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBarcode"));
    setWindowTitle(QStringLiteral("Штрихкод"));

    edtBarcode = Named(new QLineEdit(QStringLiteral("12345678901234567890"), this), "edtBarcode");
    edtBarcode->setMaxLength(4096);
    seBarWidth = SpinEdit(this, "seBarWidth", 0, 255, 2);
    cbBarcodeType = Named(new QComboBox(this), "cbBarcodeType");
    for (const char *t : BarcodeTypes)
        cbBarcodeType->addItem(QString::fromUtf8(t));
    cbBarcodeAlignment = Named(new QComboBox(this), "cbBarcodeAlignment");
    // One resource string holds all three captions. A translation must keep both line breaks, or
    // the indexes sent as BarcodeAlignment no longer match the texts.
    cbBarcodeAlignment->addItems(GetRes("По центру\r\nВлево\r\nВправо").split(QStringLiteral("\r\n")));
    cbPrintBarcodeText = Named(new QComboBox(this), "cbPrintBarcodeText");
    // The index is sent as PrintBarcodeText: 0 no text, 1 below, 2 above, 3 both.
    cbPrintBarcodeText->addItems({GetRes("не печатать"), GetRes("под штрихкодом"), GetRes("над штрихкодом"),
                                  GetRes("под и над штрихкодом")});
    seLineNumber = SpinEdit(this, "seLineNumber", 0, 1199, 100);
    seFirstLineNumber = SpinEdit(this, "seFirstLineNumber", 0, 1199, 1);
    chbLineSwapBytes = CheckBox(this, "chbLineSwapBytes", "Переворачивать байты", false);
    chbCutPaper = CheckBox(this, "chbCutPaper", "Выполнять отрезку", true);
    chbPrintMaxWidth = CheckBox(this, "chbPrintMaxWidth", "Печатать максимальную ширину", false);

    auto *form = new QFormLayout;
    form->addRow(FormLabel(this, "Данные штрихкода:"), edtBarcode);
    form->addRow(FormLabel(this, "Ширина штриха, точек:"), seBarWidth);
    form->addRow(FormLabel(this, "Тип штрихкода:"), cbBarcodeType);
    form->addRow(FormLabel(this, "Выравнивание:"), cbBarcodeAlignment);
    form->addRow(FormLabel(this, "Печать текста:"), cbPrintBarcodeText);
    form->addRow(FormLabel(this, "Высота штрихкода, точек:"), seLineNumber);
    form->addRow(FormLabel(this, "Номер первой линии:"), seFirstLineNumber);
    form->addRow(chbLineSwapBytes);
    form->addRow(chbCutPaper);
    form->addRow(chbPrintMaxWidth);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 3);
    buttons->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfmPrintBarcode::btnPrintBarcodeLineClick()
{
    TDriver &d = Driver();
    d.UseReceiptRibbon = true;
    d.LineNumber = seLineNumber->value();
    d.BarCode = edtBarcode->text();
    d.BarcodeType = cbBarcodeType->currentIndex();
    d.BarWidth = seBarWidth->value();
    d.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    d.PrintBarcodeText = cbPrintBarcodeText->currentIndex();
    // Of the three handlers only this one writes LineSwapBytes.
    d.LineSwapBytes = chbLineSwapBytes->isChecked();
    Check(d.PrintBarcodeLine());
    // The band comes before the cut, so it stays on the same piece of paper as the barcode.
    PrintMaxWidthLine();
    Cut();
}

void TfmPrintBarcode::btnPrintBarcodeGraphClick()
{
    TDriver &d = Driver();
    d.UseReceiptRibbon = true;
    d.LineNumber = seLineNumber->value();
    // PrintMaxWidthGraphics later sets this property to 1 for its band, so the page's value has to
    // be written again on each click.
    d.FirstLineNumber = seFirstLineNumber->value();
    d.BarCode = edtBarcode->text();
    d.BarcodeType = cbBarcodeType->currentIndex();
    d.BarWidth = seBarWidth->value();
    d.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    d.PrintBarcodeText = cbPrintBarcodeText->currentIndex();
    Check(d.PrintBarcodeGraph());
    PrintMaxWidthGraphics();
    Cut();
}

// Only the text is passed. The type, width, height and alignment controls have no part in this
// print.
void TfmPrintBarcode::btnPrintEAN13Click()
{
    TDriver &d = Driver();
    d.BarCode = edtBarcode->text();
    Check(d.PrintBarCode());
    PrintMaxWidthLine();
    Cut();
}

void TfmPrintBarcode::PrintMaxWidthLine()
{
    if (!chbPrintMaxWidth->isChecked())
        return;
    PrintMaxWidthBand();
    PageWait(Pause);
}

void TfmPrintBarcode::PrintMaxWidthGraphics()
{
    if (!chbPrintMaxWidth->isChecked())
        return;
    PageWait(Pause);
    TDriver &d = Driver();
    // The width is fixed at 80 bytes, or 640 dots, and PrintWidth is not used. The data is set
    // once, since only the line number changes from one load to the next.
    d.LineData = BytesToLineData(QByteArray(80, char(0xFF)));
    for (int line = 1; line <= 10; ++line) {
        d.LineNumber = line;
        Check(d.LoadLineData());
    }
    // The range is inclusive and must match the ten lines loaded above.
    d.FirstLineNumber = 1;
    d.LastLineNumber = 10;
    Check(d.Draw());
}

void TfmPrintBarcode::Cut()
{
    if (chbCutPaper->isChecked())
        CutPaper(Driver(), Pause, Pause);
}
