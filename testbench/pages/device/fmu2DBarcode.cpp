/*
 * Copies the form's settings into driver properties and prints a two-dimensional barcode by one of
 * two routes. The file route has three steps that must go in order: a file is read into FData, its
 * bytes are sent to the driver block by block, and the print call then refers to the loaded data
 * by start block and length. The string route hands the text to the driver, which loads and prints
 * it in one call. Both routes share WriteCommon and may end with a paper cut. One table of
 * symbologies feeds the type list and the parameter labels.
 */
#include "testbench/pages/device/fmu2DBarcode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "shared/FileUtils.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/GraphicsPrinting.h"

namespace {

constexpr int BlockSize = 64;
constexpr int MaxDataLength = 65535; // what BarcodeDataLength can carry

// One row per symbology: the list text, the number the driver gets as BarcodeType, and the labels
// of the five parameter fields in the order of seBarcodeParameter.
struct TSymbology
{
    const char *Item;
    int Code;
    const char *Captions[5];
};

// Shared by the last two rows of the table, which differ in their text and code but take the same
// parameters.
const char *const QRCaptions[5] = {"Версия, 0=авто:", "Маска, 0=авто:", "Размер точки, 3-8:", "Не используется",
                                   "Ур. коррекц. ошибок, 0-3:"};

// The constructor fills the type list in this order and UpdateCaptions uses the list index to find
// the row here, so the list must not be sorted or filtered on its own. The code cannot stand in
// for the index: the last row has index 4 but code 131.
const TSymbology Symbologies[] = {
    {"PDF 417", 0, {"Количество столбцов:", "Количество рядов:", "Ширина:", "Высота:", "Ур. коррекц. ошибок:"}},
    {"DATAMATRIX", 1, {"Схема кодирования:", "Поворот:", "Размер точки:", "Размер символа:", "Не используется"}},
    {"AZTEC", 2, {"Схема кодирования:", "Не используется", "Размер точки:", "Размер символа:", "Ур. коррекц. ошибок:"}},
    {"QR Code", 3, {QRCaptions[0], QRCaptions[1], QRCaptions[2], QRCaptions[3], QRCaptions[4]}},
    {"ЕГАИС", 131, {QRCaptions[0], QRCaptions[1], QRCaptions[2], QRCaptions[3], QRCaptions[4]}},
};

// Start values for the five fields, set once; choosing another symbology changes the labels but
// leaves the numbers. With the QR labels, 6 falls in the stated 3-8 and 2 in the stated 0-3.
const int ParameterDefaults[5] = {0, 0, 6, 0, 2};

// Rows that name a driver method pass their handler as it is; opening a file names none, and its
// handler is wrapped in Guarded.
const TButtonRow<Tfm2DBarcode> FileButtons[] = {
    {"btnOpenFile", "Открыть файл", nullptr, Guarded(&Tfm2DBarcode::btnOpenFileClick)},
    {"btnLoadData", "Загрузить данные", "LoadBlockData", &Tfm2DBarcode::btnLoadDataClick},
    {"btnPrintFile", "Распечатать ШК", "Print2DBarcode", &Tfm2DBarcode::btnPrintFileClick},
};
const TButtonRow<Tfm2DBarcode> StringButtons[] = {
    {"btnPrintString", "Распечатать ШК", "LoadAndPrint2DBarcode", &Tfm2DBarcode::btnPrintStringClick},
};

QSpinBox *Spin(QWidget *parent, const QString &name, int max, int value)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(name);
    // The range goes first because a new QSpinBox accepts only 0 to 99 and would cut a larger
    // start value down to that.
    e->setRange(0, max);
    e->setValue(value);
    return e;
}

} // namespace

bool ReadBarcodeFile(QWidget *parent, QByteArray &data, QLineEdit *status)
{
    QString fileName;
    if (!OpenFileDialog(parent, fileName, QString(), {}, {}, GetModFilePath()))
        return false;
    // If reading raises, the status line below is skipped too, so it goes on describing the bytes
    // still held in data.
    data = ReadFileData(fileName);
    status->setText(Format(GetRes("Файл открыт, длина %d байт"), {int(data.size())}));
    return true;
}

Tfm2DBarcode::Tfm2DBarcode(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fm2DBarcode"));
    setWindowTitle(QStringLiteral("2D штрихкод"));

    auto *params = new QGroupBox(GetRes("Параметры"), this);
    cbBarcodeType = new QComboBox(params);
    cbBarcodeType->setObjectName(QStringLiteral("cbBarcodeType"));
    // The driver's code travels with the item as its data, which is what WriteCommon reads back.
    for (const TSymbology &s : Symbologies)
        cbBarcodeType->addItem(GetRes(s.Item), s.Code);
    cbBarcodeType->setCurrentIndex(0);
    // Same upper bound as MaxDataLength. A spin box silently clamps a larger value, so the length
    // of a longer file would be shown and printed wrong without the test in btnLoadDataClick.
    seBarcodeDataLength = Spin(params, QStringLiteral("seBarcodeDataLength"), 65535, 0);
    seStartBlockNumber = Spin(params, QStringLiteral("seStartBlockNumber"), 255, 0);
    auto *form = new QFormLayout(params);
    form->addRow(FormLabel(params, "Тип штрихкода:"), cbBarcodeType);
    form->addRow(FormLabel(params, "Длина данных:"), seBarcodeDataLength);
    form->addRow(FormLabel(params, "Начальный блок:"), seStartBlockNumber);
    // Object names count from 1, like the driver's BarcodeParameter1 to 5, while the arrays count
    // from 0. The labels stay empty until UpdateCaptions runs.
    for (int i = 0; i < 5; ++i) {
        seBarcodeParameter[i] = Spin(params, QStringLiteral("seBarcodeParameter%1").arg(i + 1), 255, ParameterDefaults[i]);
        lblBarcodeParameter[i] = new QLabel(params);
        lblBarcodeParameter[i]->setObjectName(QStringLiteral("lblBarcodeParameter%1").arg(i + 1));
        form->addRow(lblBarcodeParameter[i], seBarcodeParameter[i]);
    }
    cbBarcodeAlignment = new QComboBox(params);
    cbBarcodeAlignment->setObjectName(QStringLiteral("cbBarcodeAlignment"));
    cbBarcodeAlignment->addItems({GetRes("по центру"), GetRes("влево"), GetRes("вправо")});
    form->addRow(FormLabel(params, "Выравнивание:"), cbBarcodeAlignment);
    chbCutPaper = new QCheckBox(GetRes("Выполнять отрезку"), params);
    chbCutPaper->setObjectName(QStringLiteral("chbCutPaper"));
    chkDelayedPrint = new QCheckBox(GetRes("Отложенная печать"), params);
    chkDelayedPrint->setObjectName(QStringLiteral("chkDelayedPrint"));
    form->addRow(chbCutPaper);
    form->addRow(chkDelayedPrint);

    auto *fileGroup = new QGroupBox(GetRes("Печать штрихкода из файла"), this);
    edtStatus = new QLineEdit(GetRes("Файл не открыт"), fileGroup);
    edtStatus->setObjectName(QStringLiteral("edtStatus"));
    edtStatus->setReadOnly(true);
    auto *fileButtons = new QGridLayout;
    fileButtons->setSpacing(4);
    fileButtons->addWidget(edtStatus, 1, 0, 1, 2);
    AddButtonTable(this, fileButtons, FileButtons, 4);
    fileButtons->setColumnStretch(1, 1);
    auto *fileLayout = new QVBoxLayout(fileGroup);
    fileLayout->addLayout(fileButtons);

    auto *stringGroup = new QGroupBox(GetRes("Печать штрихкода из строки"), this);
    edtBarcode = new QLineEdit(stringGroup);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    auto *stringForm = new QFormLayout;
    stringForm->addRow(FormLabel(stringGroup, "Штрихкод:"), edtBarcode);
    auto *stringButtons = new QGridLayout;
    AddButtonTable(this, stringButtons, StringButtons, 1);
    stringButtons->setColumnStretch(1, 1);
    auto *stringLayout = new QVBoxLayout(stringGroup);
    stringLayout->addLayout(stringForm);
    stringLayout->addLayout(stringButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(fileGroup);
    right->addWidget(stringGroup);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(params, 1);
    layout->addLayout(right, 1);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so the
    // first captions need the direct call below.
    Bind(cbBarcodeType, &QComboBox::activated, &Tfm2DBarcode::UpdateCaptions);
    UpdateCaptions();
}

// Refreshes the labels on showing, which also covers a type that was set from code and so sent no
// activated signal.
void Tfm2DBarcode::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    UpdateCaptions();
}

void Tfm2DBarcode::UpdateCaptions()
{
    const int index = cbBarcodeType->currentIndex();
    // The index is -1 when nothing is selected; the labels then keep their text.
    if (index < 0 || index >= int(std::size(Symbologies)))
        return;
    for (int i = 0; i < 5; ++i)
        lblBarcodeParameter[i]->setText(GetRes(Symbologies[index].Captions[i]));
}

// Replaces the bytes in memory only. Nothing reaches the driver until btnLoadDataClick runs.
void Tfm2DBarcode::btnOpenFileClick()
{
    ReadBarcodeFile(this, FData, edtStatus);
}

void Tfm2DBarcode::btnLoadDataClick()
{
    // The data length field could not carry the length of a longer file.
    if (FData.size() > MaxDataLength)
        throw Exception(Format(GetRes("Слишком длинные данные: %d байт (не более %d)"),
                               {int(FData.size()), MaxDataLength}));
    TDriver &d = Driver();
    // Rounds up so that a partial last block is sent as well: 130 bytes give (130 + 63) / 64 = 3
    // blocks of 64, 64 and 2 bytes. With no data the result is 0, the loop is skipped and the
    // length field becomes 0.
    const int blocks = int((FData.size() + BlockSize - 1) / BlockSize);
    for (int i = 0; i < blocks; ++i) {
        d.BlockType = 0;
        d.BlockNumber = i;
        // mid stops at the end of the data, so the last block may be shorter and is not padded.
        d.BlockDataHex = QString::fromLatin1(StrToHex(FData.mid(i * BlockSize, BlockSize), true));
        Check(d.LoadBlockData());
    }
    // The loop numbered its blocks from 0, so these two fields now describe exactly what was
    // loaded, ready for btnPrintFileClick. The user can still change them before printing.
    seStartBlockNumber->setValue(0);
    seBarcodeDataLength->setValue(int(FData.size()));
}

// Sets the properties both print routes need. The source of the data is left to the callers: a
// length for loaded blocks, a text for the string route.
void Tfm2DBarcode::WriteCommon()
{
    TDriver &d = Driver();
    d.BarcodeType = cbBarcodeType->currentData().toInt();
    d.BarcodeStartBlockNumber = seStartBlockNumber->value();
    d.BarcodeParameter1 = seBarcodeParameter[0]->value();
    d.BarcodeParameter2 = seBarcodeParameter[1]->value();
    d.BarcodeParameter3 = seBarcodeParameter[2]->value();
    d.BarcodeParameter4 = seBarcodeParameter[3]->value();
    d.BarcodeParameter5 = seBarcodeParameter[4]->value();
    // The list position itself is the value sent: 0 centre, 1 left, 2 right. Reordering the items
    // would change the printed alignment.
    d.BarcodeAlignment = cbBarcodeAlignment->currentIndex();
    d.DelayedPrint = chkDelayedPrint->isChecked();
}

// Prints what is already in the barcode memory, so the data must have been loaded before; FData is
// not looked at here.
void Tfm2DBarcode::btnPrintFileClick()
{
    TDriver &d = Driver();
    d.BarcodeType = cbBarcodeType->currentData().toInt();
    d.BarcodeDataLength = seBarcodeDataLength->value();
    WriteCommon();
    Check(d.Print2DBarcode());
    if (chbCutPaper->isChecked())
        CutPaper(d, 0, 0);
}

void Tfm2DBarcode::btnPrintStringClick()
{
    TDriver &d = Driver();
    // The text alone defines the data on this route, so neither the data length nor the loaded
    // file plays a part.
    d.BarCode = edtBarcode->text();
    WriteCommon();
    d.LoadAndPrint2DBarcode();
    if (chbCutPaper->isChecked())
        CutPaper(d, 0, 0);
}
