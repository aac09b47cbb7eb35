/*
 * Prints a single string or the whole memo from one set of flags and one font choice. Each print
 * handler copies the controls into driver properties and then starts an operation that takes no
 * arguments, so the properties must be written first. WriteFlags holds the part common to all of
 * them, and each handler adds what its own operation needs. The memo, its file buttons, its stop
 * flag and the line-by-line loop come from TMemoPrintPage. The string handlers drop the
 * operation's return code.
 */
#include "testbench/pages/device/fmuPrintText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/TextPrinting.h"

namespace {

// Initial memo text, one entry a printed line. The constructor decodes it as UTF-8, so this source
// must stay in that encoding.
const char *const Verse[] = {
    "«Мой дядя самых честных правил,", "Когда не в шутку занемог,",     "Он уважать себя заставил",
    "И лучше выдумать не мог.",        "Его пример другим наука;",      "Но, боже мой, какая скука",
    "С больным сидеть и день и ночь,", "Не отходя ни шагу прочь!",      "Какое низкое коварство",
    "Полуживого забавлять,",           "Ему подушки поправлять,",       "Печально подносить лекарство,",
    "Вздыхать и думать про себя:",     "Когда же черт возьмет тебя!»",
};

const TButtonRow<TfmPrintText> StringButtons[] = {
    {"btnPrintString", "Печать строки", "PrintString", &TfmPrintText::btnPrintStringClick},
    {"btnPrintWideString", "Жирная строка", "PrintWideString", &TfmPrintText::btnPrintWideStringClick},
    {"btnPrintStringWithFont", "Строка шрифтом", "PrintStringWithFont", &TfmPrintText::btnPrintStringWithFontClick},
    {"btnPrintStringWithWrap", "Печать строки c переносом", "PrintStringWithWrap",
     &TfmPrintText::btnPrintStringWithWrapClick},
};

// The constructor hands the button at index 1 to SetStopButton, so "Прервать" must stay the second
// row.
const TButtonRow<TfmPrintText> TextButtons[] = {
    {"btnPrint", "Печать", "PrintStringWithFont", &TfmPrintText::btnPrintClick},
    // Pressed while the print runs, outside any action.
    {"btnStop", "Прервать", nullptr, Guarded(&TMemoPrintPage::btnStopClick)},
    {"btnOpenFile", "Открыть файл", nullptr, Guarded(&TMemoPrintPage::btnLoadClick)},
    {"btnSaveToFile", "Сохранить в файл", nullptr, Guarded(&TMemoPrintPage::btnSaveClick)},
};

// These need no input from the page, so they are bound straight to driver operations without a
// handler in this class.
const TButtonRow<TfmPrintText> DocumentButtons[] = {
    {"btnOpenNonfiscalDocument", "Открыть нефискальный документ", "OpenNonfiscalDocument",
     UncheckedOp(&TKelvo::OpenNonfiscalDocument)},
    {"btnCloseNonFiscalDocument", "Закрыть нефискальный документ", "CloseNonFiscalDocument",
     UncheckedOp(&TKelvo::CloseNonFiscalDocument)},
};

} // namespace

TfmPrintText::TfmPrintText(QWidget *owner) : TMemoPrintPage(owner)
{
    setObjectName(QStringLiteral("fmPrintText"));
    setWindowTitle(QStringLiteral("Текст"));

    auto *strings = new QGroupBox(QStringLiteral("Печать строк"), this);
    auto *sg = new QGridLayout(strings);
    edtStringForPrinting = new QLineEdit(QStringLiteral("Строка для печати"), strings);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    edtStringForPrinting->setMaxLength(4096);
    seFontType = new QSpinBox(strings);
    seFontType->setObjectName(QStringLiteral("seFontType"));
    // Bounds the number written to FontType by both the font string print and the memo print.
    seFontType->setRange(1, 9);
    seFontType->setValue(1);
    auto *lblString = new QLabel(QStringLiteral("Строка:"), strings);
    lblString->setBuddy(edtStringForPrinting);
    auto *lblFont = new QLabel(QStringLiteral("Шрифт:"), strings);
    lblFont->setBuddy(seFontType);
    sg->addWidget(lblString, 0, 0);
    sg->addWidget(edtStringForPrinting, 0, 1, 1, 3);
    sg->addWidget(lblFont, 1, 0);
    sg->addWidget(seFontType, 1, 1);
    chbUseReceiptRibbon = CreateFlagBox(strings, "chbUseReceiptRibbon", "Чековая лента", true);
    chbUseJournalRibbon = CreateFlagBox(strings, "chbUseJournalRibbon", "Контрольная лента", true);
    chbUseSlipDocument = CreateFlagBox(strings, "chbUseSlipDocument", "ПД", true);
    chbCarryStrings = CreateFlagBox(strings, "chbCarryStrings", "Переносить строки", false);
    chbDelayedPrint = CreateFlagBox(strings, "chbDelayedPrint", "Отложенная печать", false);
    chkUseSlipCheck = CreateFlagBox(strings, "chkUseSlipCheck", "Слип-чек", false);
    QCheckBox *boxes[] = {chbUseReceiptRibbon, chbUseJournalRibbon, chbUseSlipDocument,
                          chbCarryStrings,     chbDelayedPrint,     chkUseSlipCheck};
    // Fills two columns of three, top to bottom: box 4 lands in row 3, column 2. The second
    // column's boxes span two grid columns, so they run into the stretched column 3 instead of
    // widening column 2.
    for (int i = 0; i < 6; ++i)
        sg->addWidget(boxes[i], 2 + i % 3, 1 + i / 3, 1, i / 3 ? 2 : 1);
    auto *sb = new QGridLayout;
    sb->setSpacing(4);
    AddButtonTable(this, sb, StringButtons, 4);
    sb->setRowStretch(4, 1);
    // Spans all five rows of the left part, 0 to 4; the stretch in the table's row 4 keeps the
    // four buttons at the top.
    sg->addLayout(sb, 0, 4, 5, 1);
    sg->setColumnStretch(3, 1);

    auto *text = new QGroupBox(QStringLiteral("Печать текста"), this);
    auto *tg = new QGridLayout(text);
    tg->addLayout(CreateTextMemo(text), 0, 0);
    {
        QStringList lines;
        for (const char *line : Verse)
            lines.append(QString::fromUtf8(line));
        // Joining, rather than ending each line with a break, leaves no empty last line in the
        // memo.
        Memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    auto *tb = new QGridLayout;
    tb->setSpacing(4);
    const QList<QPushButton *> textButtons = AddButtonTable(this, tb, TextButtons, 4);
    SetStopButton(textButtons[1]);
    tb->setRowStretch(4, 1);
    tg->addLayout(tb, 0, 1);
    tg->setColumnStretch(0, 1);

    auto *document = new QGroupBox(QStringLiteral("Нефискальный документ"), this);
    auto *dg = new QGridLayout(document);
    AddButtonTable(this, dg, DocumentButtons, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strings);
    layout->addWidget(text, 1);
    layout->addWidget(document);
}

// Each flag is written on every call, so a cleared box resets what an earlier print left in the
// driver. chkUseSlipCheck is not among them: btnPrintStringClick and btnPrintStringWithWrapClick
// write it themselves.
void TfmPrintText::WriteFlags()
{
    TDriver &d = Driver();
    d.UseReceiptRibbon = chbUseReceiptRibbon->isChecked();
    d.UseJournalRibbon = chbUseJournalRibbon->isChecked();
    d.UseSlipDocument = chbUseSlipDocument->isChecked();
    d.CarryStrings = chbCarryStrings->isChecked();
    d.DelayedPrint = chbDelayedPrint->isChecked();
}

void TfmPrintText::btnPrintStringClick()
{
    TDriver &d = Driver();
    WriteFlags();
    d.UseSlipCheck = chkUseSlipCheck->isChecked();
    d.StringForPrinting = edtStringForPrinting->text();
    d.PrintString();
}

// Sets neither the font nor the slip-check flag, so the driver keeps whatever values those had.
void TfmPrintText::btnPrintWideStringClick()
{
    TDriver &d = Driver();
    WriteFlags();
    d.StringForPrinting = edtStringForPrinting->text();
    d.PrintWideString();
}

// The only single-string print that passes on seFontType; the slip-check flag is left as it was.
void TfmPrintText::btnPrintStringWithFontClick()
{
    TDriver &d = Driver();
    WriteFlags();
    d.StringForPrinting = edtStringForPrinting->text();
    d.FontType = seFontType->value();
    d.PrintStringWithFont();
}

// Takes the same inputs as btnPrintStringClick, slip check included, and differs only in the
// operation sent.
void TfmPrintText::btnPrintStringWithWrapClick()
{
    TDriver &d = Driver();
    WriteFlags();
    d.UseSlipCheck = chkUseSlipCheck->isChecked();
    d.StringForPrinting = edtStringForPrinting->text();
    d.PrintStringWithWrap();
}

// The flags and font are written once, ahead of the whole memo; changing the controls while it
// prints does not reach the driver through this handler.
void TfmPrintText::btnPrintClick()
{
    WriteFlags();
    Driver().FontType = seFontType->value();
    PrintMemo();
}
