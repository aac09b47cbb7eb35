/*
 * Fills the memo with generated character tables and prints its text in a chosen font. The three
 * table functions return plain lines, which the button handlers join with line breaks and put into
 * the memo. btnPrintClick sets the font and the print flags on the shared driver and leaves the
 * printing itself to PrintMemo of the base page. PrintMemo takes no arguments, so the settings
 * have to be in the driver before it is called.
 */
#include "testbench/pages/device/fmuTestEncoding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/TextPrinting.h"

namespace {

// The constructor hands the second button to SetStopButton by its index, so btnStop has to stay in
// second place. Only the print row names a driver action; the others have none and are wrapped in
// Guarded.
const TButtonRow<TfmTestEncoding> Buttons[] = {
    {"btnPrint", "Печать", "PrintStringWithFont", &TfmTestEncoding::btnPrintClick},
    // Pressed while the print runs, outside any action.
    {"btnStop", "Прервать", nullptr, Guarded(&TMemoPrintPage::btnStopClick)},
    {"btnLoad", "Загрузить", nullptr, Guarded(&TMemoPrintPage::btnLoadClick)},
    {"btnSave", "Сохранить", nullptr, Guarded(&TMemoPrintPage::btnSaveClick)},
    {"btnCodePage", "Кодовая страница", nullptr, Guarded(&TfmTestEncoding::btnCodePageClick)},
    {"btnCodePageFR", "Кодовая страница ФР", nullptr, Guarded(&TfmTestEncoding::btnCodePageFRClick)},
    {"btnArmenian", "Армянский текст", nullptr, Guarded(&TfmTestEncoding::btnArmenianClick)},
    {"btnFont", "Шрифт (Font)", nullptr, Guarded(&TfmTestEncoding::btnFontClick)},
};

// The memo holds no null character: a line ends where one stood.
QString MemoText(const QString &line)
{
    // Matters for the first row of CodePageTable: its characters begin with code 0, so only the
    // label 0x00 and the space after it remain.
    const qsizetype nul = line.indexOf(QChar(0));
    return nul < 0 ? line : line.left(nul);
}

} // namespace

QStringList CodePageTable()
{
    QStringList lines;
    for (int i = 0; i < 16; ++i) {
        QString chars;
        // Each line covers sixteen neighbouring codes: i = 4 gives 0x40 to 0x4F behind the label
        // 0x40.
        for (int c = 16 * i; c < 16 * i + 16; ++c)
            chars += QChar(c);
        lines.append(MemoText(Format(QStringLiteral("0x%.2x %s"), {16 * i, chars})));
    }
    return lines;
}

QStringList DeviceCodePageTable()
{
    QStringList lines;
    for (int i = 0; i < 32; ++i) {
        QString refs;
        // The references stay plain text in the memo. For i = 4 they carry the numbers 32 to 39
        // behind the label 0x20.
        for (int n = 8 * i; n < 8 * i + 8; ++n)
            refs += Format(QStringLiteral("&#%d;"), {n});
        lines.append(Format(QStringLiteral("0x%.2x %s"), {8 * i, refs}));
    }
    return lines;
}

QStringList ArmenianTable()
{
    QStringList lines;
    // The end is exclusive and the range is 0x60 long, which makes twelve lines, the last from
    // 0x0588 to 0x058F.
    for (int first = 0x0530; first < 0x0590; first += 8) {
        QString line = Format(QStringLiteral("0x%.4X: "), {first});
        for (int c = first; c < first + 8; ++c)
            line += QChar(c);
        lines.append(line);
    }
    return lines;
}

TfmTestEncoding::TfmTestEncoding(QWidget *owner) : TMemoPrintPage(owner)
{
    setObjectName(QStringLiteral("fmTestEncoding"));
    setWindowTitle(QStringLiteral("Кодировки"));
    QLayout *memo = CreateTextMemo(this);
    SetTypedMaxLength(Memo, 4096);
    auto *font = new QHBoxLayout;
    seFontType = new QSpinBox(this);
    seFontType->setObjectName(QStringLiteral("seFontType"));
    seFontType->setRange(1, 10);
    seFontType->setValue(1);
    auto *lblFont = new QLabel(QStringLiteral("Шрифт:"), this);
    lblFont->setBuddy(seFontType);
    font->addWidget(lblFont);
    font->addWidget(seFontType, 1);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addLayout(font, 0, 0);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 9);
    SetStopButton(created[1]);
    buttons->setRowStretch(9, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(memo, 1);
    layout->addLayout(buttons);
}

void TfmTestEncoding::btnPrintClick()
{
    TDriver &d = Driver();
    // The spin box confines the number to 1 to 10, so it is passed on without a further check.
    d.FontType = seFontType->value();
    d.UseReceiptRibbon = true;
    d.UseJournalRibbon = true;
    d.UseSlipDocument = true;
    d.UseSlipCheck = false;
    PrintMemo();
}

void TfmTestEncoding::btnCodePageClick()
{
    // setPlainText replaces the whole memo and resets its undo history, so text typed before is
    // gone. The same holds for the other two tables.
    Memo->setPlainText(CodePageTable().join(QLatin1Char('\n')));
}

void TfmTestEncoding::btnCodePageFRClick()
{
    Memo->setPlainText(DeviceCodePageTable().join(QLatin1Char('\n')));
}

void TfmTestEncoding::btnArmenianClick()
{
    Memo->setPlainText(ArmenianTable().join(QLatin1Char('\n')));
}

void TfmTestEncoding::btnFontClick()
{
    // The dialog works on a copy, so a cancelled choice leaves the memo as it was. This is the
    // font on the screen; printing takes its font from seFontType.
    QFont font = Memo->font();
    if (FontDialog(this, font))
        Memo->setFont(font);
}
