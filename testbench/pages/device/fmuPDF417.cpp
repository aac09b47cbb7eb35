/*
 * Sends the bytes of a file to the device and prints them as a PDF417 code. Opening a file hands
 * FData and the status line to ReadBarcodeFile; printing copies FData and the control values into
 * driver properties and only then calls LoadAndPrint2DBarcode, which takes no arguments. The
 * buttons come from three tables that pair a caption with a handler, and AddButtonTable places
 * them. CutPaper does the cutting, either from its own button or after a print when the checkbox
 * is set.
 */
#include "testbench/pages/device/fmuPDF417.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/GraphicsPrinting.h"
#include "testbench/pages/device/fmu2DBarcode.h"

namespace {

const TButtonRow<TfmPDF417> PrintButtons[] = {
    {"btnPrint", "Напечатать", "LoadAndPrint2DBarcode", &TfmPDF417::btnPrintClick},
};
const TButtonRow<TfmPDF417> CutButtons[] = {
    {"btnCut", "Выполнить отрезку", "CutCheck", &TfmPDF417::btnCutClick},
};
// The third field is null because this button runs no driver command; the file is read by the page
// side alone.
const TButtonRow<TfmPDF417> DataButtons[] = {
    {"btnOpenFile", "Открыть файл", nullptr, Guarded(&TfmPDF417::btnOpenFileClick)},
};

// The list runs from 2 to 8, so an entry's index is its value minus 2. btnPrintClick adds the 2
// back, and the two places must change together.
QComboBox *SizeBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 2; i <= 8; ++i)
        box->addItem(QString::number(i));
    // Index 1 is the entry "3", so both size boxes start at 3.
    box->setCurrentIndex(1);
    return box;
}

// The page does no narrower check of its own: a row count of 2 or 200, outside the label's 0,
// 3..90, still goes to the driver as entered.
QSpinBox *Spin(QWidget *parent, const char *name)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(0, 255);
    e->setValue(0);
    return e;
}

} // namespace

TfmPDF417::TfmPDF417(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPDF417"));
    setWindowTitle(QStringLiteral("PDF417"));

    auto *heading = new QLabel(GetRes("Печать штрих-кода PDF417 на принтере VKP80"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto *group = new QGroupBox(QStringLiteral("PDF417"), this);
    cbColumnCount = new QComboBox(group);
    cbColumnCount->setObjectName(QStringLiteral("cbColumnCount"));
    // This entry must stay first, because the index itself is sent as the column count: index 0
    // sends 0 and index 30 sends 30.
    cbColumnCount->addItem(QStringLiteral("0, autoselect"));
    for (int i = 1; i <= 30; ++i)
        cbColumnCount->addItem(QString::number(i));
    cbColumnCount->setCurrentIndex(0);
    seRowCount = Spin(group, "seRowCount");
    cbModuleWidth = SizeBox(group, "cbModuleWidth");
    cbSymbolHeight = SizeBox(group, "cbSymbolHeight");
    seErrorCorrectionLevel = Spin(group, "seErrorCorrectionLevel");
    cbBarcodeAlignment = new QComboBox(group);
    cbBarcodeAlignment->setObjectName(QStringLiteral("cbBarcodeAlignment"));
    // The order is the coding, since the index goes straight to BarcodeAlignment: 0 centre, 1
    // left, 2 right.
    cbBarcodeAlignment->addItems({GetRes("по центру"), GetRes("влево"), GetRes("вправо")});
    chbCutPaper = new QCheckBox(GetRes("Выполнять отрезку"), group);
    chbCutPaper->setObjectName(QStringLiteral("chbCutPaper"));
    chbCutPaper->setChecked(true);
    auto *form = new QFormLayout;
    form->addRow(FormLabel(group, "Количество колонок, 0..30:"), cbColumnCount);
    form->addRow(FormLabel(group, "Количество рядов, 0, 3..90:"), seRowCount);
    form->addRow(FormLabel(group, "Ширина модуля, 2..8:"), cbModuleWidth);
    form->addRow(FormLabel(group, "Высота символа, 2..8:"), cbSymbolHeight);
    form->addRow(FormLabel(group, "Уровень коррекции ошибок:"), seErrorCorrectionLevel);
    form->addRow(FormLabel(group, "Выравнивание:"), cbBarcodeAlignment);
    form->addRow(chbCutPaper);
    auto *printButtons = new QGridLayout;
    AddButtonTable(this, printButtons, PrintButtons, 1);
    printButtons->setColumnStretch(1, 1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(form);
    groupLayout->addLayout(printButtons);

    auto *cutButtons = new QGridLayout;
    AddButtonTable(this, cutButtons, CutButtons, 1);
    cutButtons->setColumnStretch(1, 1);

    auto *dataGroup = new QGroupBox(GetRes("Данные"), this);
    edtStatus = new QLineEdit(GetRes("Файл не открыт"), dataGroup);
    edtStatus->setObjectName(QStringLiteral("edtStatus"));
    edtStatus->setReadOnly(true);
    auto *dataButtons = new QGridLayout;
    dataButtons->setSpacing(4);
    // The status line sits in column 1, the one that stretches below, so it takes the spare width.
    dataButtons->addWidget(edtStatus, 0, 1);
    AddButtonTable(this, dataButtons, DataButtons, 1);
    dataButtons->setColumnStretch(1, 1);
    auto *dataLayout = new QVBoxLayout(dataGroup);
    dataLayout->addLayout(dataButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(group);
    layout->addLayout(cutButtons);
    layout->addWidget(dataGroup);
    layout->addStretch(1);
}

void TfmPDF417::btnOpenFileClick()
{
    ReadBarcodeFile(this, FData, edtStatus);
}

// FData stays as the last opened file left it, so the same code can be printed again with other
// settings without opening the file anew.
void TfmPDF417::btnPrintClick()
{
    TDriver &d = Driver();
    d.BarcodeType = 0;
    // Hexadecimal digits pass through QString unharmed, whatever bytes the file holds, zero
    // included.
    d.BlockDataHex = QString::fromLatin1(StrToHex(FData, true));
    d.BarcodeParameter1 = cbColumnCount->currentIndex();
    d.BarcodeParameter2 = seRowCount->value();
    // Index back to value: the starting index 1 gives 3, the last index 6 gives 8.
    d.BarcodeParameter3 = cbModuleWidth->currentIndex() + 2;
    d.BarcodeParameter4 = cbSymbolHeight->currentIndex() + 2;
    d.BarcodeParameter5 = seErrorCorrectionLevel->value();
    d.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    // The result goes to Check before the cut, so the print is judged before another command
    // follows it.
    Check(d.LoadAndPrint2DBarcode());
    if (chbCutPaper->isChecked())
        CutPaper(d, 0, 0);
}

void TfmPDF417::btnCutClick()
{
    // This cut ignores chbCutPaper, which governs only the cut after a print.
    CutPaper(Driver(), 0, 0);
}
