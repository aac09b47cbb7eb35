/*
 * Prints raster lines from one of two group boxes, both ending in the driver's PrintLine. The
 * upper one passes hex text with a byte order and print flags; the lower one builds a row of FF
 * bytes after checking its length against the printer's width. In both, LineNumber carries the
 * number of lines to print.
 */
#include "testbench/pages/device/fmuPrintLine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

// The two tables show the same driver method but lead to different handlers, and each fills the
// grid of its own group box.
const TButtonRow<TfmPrintLine> LineButtons[] = {
    {"btnPrintLine", "Печать линии", "PrintLine", &TfmPrintLine::btnPrintLineClick},
};
const TButtonRow<TfmPrintLine> BlackLineButtons[] = {
    {"btnPrintBlackLine", "Печать линии", "PrintLine", &TfmPrintLine::btnPrintBlackLineClick},
};


} // namespace

TfmPrintLine::TfmPrintLine(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintLine"));
    setWindowTitle(QStringLiteral("Линия"));

    auto *lineGroup = new QGroupBox(GetRes("Печать произвольной линии"), this);
    // Twelve FF bytes make a default line of 12 * 8 = 96 dots.
    edtLineData = new QLineEdit(QStringLiteral("FF FF FF FF FF FF FF FF FF FF FF FF "), lineGroup);
    edtLineData->setObjectName(QStringLiteral("edtLineData"));
    edtLineData->setMaxLength(4096);
    seLineNumber = SpinEdit(lineGroup, "seLineNumber", 1, 65535, 10);
    chbLineSwapBytes = CheckBox(lineGroup, "chbLineSwapBytes", "Переворачивать байты", false);
    auto *lineForm = new QFormLayout;
    lineForm->addRow(FormLabel(lineGroup, "Данные, Hex:"), edtLineData);
    lineForm->addRow(FormLabel(lineGroup, "Количество, 0..65535:"), seLineNumber);
    lineForm->addRow(chbLineSwapBytes);
    auto *flags = new QVBoxLayout;
    Flags.Create(lineGroup, flags);
    auto *lineButtons = new QGridLayout;
    AddButtonTable(this, lineButtons, LineButtons, 1);
    lineButtons->setColumnStretch(1, 1);
    auto *lineLayout = new QVBoxLayout(lineGroup);
    lineLayout->addLayout(lineForm);
    lineLayout->addLayout(flags);
    lineLayout->addLayout(lineButtons);

    auto *blackGroup = new QGroupBox(GetRes("Печать черной линии"), this);
    seLineCount = SpinEdit(blackGroup, "seLineCount", 0, 65535, 20);
    seByteCount = SpinEdit(blackGroup, "seByteCount", 0, 65535, 0);
    auto *blackForm = new QFormLayout;
    blackForm->addRow(FormLabel(blackGroup, "Количество линий:"), seLineCount);
    blackForm->addRow(FormLabel(blackGroup, "Длина линии, байт:"), seByteCount);
    auto *blackButtons = new QGridLayout;
    AddButtonTable(this, blackButtons, BlackLineButtons, 1);
    blackButtons->setColumnStretch(1, 1);
    auto *blackLayout = new QVBoxLayout(blackGroup);
    blackLayout->addLayout(blackForm);
    blackLayout->addLayout(blackButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lineGroup);
    layout->addWidget(blackGroup);
    layout->addStretch(1);
}

// The text goes to the driver as typed, with no parsing here.
void TfmPrintLine::btnPrintLineClick()
{
    TDriver &d = Driver();
    Flags.Write(d);
    d.LineDataHex = edtLineData->text();
    d.LineNumber = seLineNumber->value();
    d.LineSwapBytes = chbLineSwapBytes->isChecked();
    d.PrintLine();
}

// Flags and LineSwapBytes are not written, so the driver keeps its earlier values; swapping would
// not alter a row of equal bytes anyway.
void TfmPrintLine::btnPrintBlackLineClick()
{
    TDriver &d = Driver();
    d.FontType = 1;
    // The limit is in bytes. When MaxLineWidth gives 0, the width in dots from the font metrics is
    // used instead: a PrintWidth of 576 gives 72, so 72 bytes pass and 73 are refused. PrintWidth
    // is read only after GetFontMetrics has gone through Check.
    int limit = d.MaxLineWidth();
    if (limit == 0) {
        Check(d.GetFontMetrics());
        limit = d.PrintWidth / 8;
    }
    if (seByteCount->value() > limit)
        throw Exception(GetRes("Неверная длина линии"));
    // Each FF byte sets eight dots. A length of 0, the default, passes the check and gives an
    // empty row.
    d.LineData = BytesToLineData(QByteArray(seByteCount->value(), char(0xFF)));
    d.LineNumber = seLineCount->value();
    d.PrintLine();
}
