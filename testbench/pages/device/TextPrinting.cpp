/*
 * Gives a page an editable memo that can be loaded from a file, saved and printed line by line
 * with a stop button. A derived page has to call CreateTextMemo and SetStopButton while it is
 * being built, because UpdateCount and EnableButtons use the label and the button without a null
 * test. The stop button and the print loop communicate through FStopFlag alone.
 */
#include "testbench/pages/device/TextPrinting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "shared/FileUtils.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

const char *const TextFileFilter = "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*";

int MemoLineCount(const QPlainTextEdit *memo)
{
    // An empty document still has one block, so without this test an empty memo would count as one
    // line.
    return memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
}

QString MemoLine(const QPlainTextEdit *memo, int i)
{
    const QTextBlock block = memo->document()->findBlockByNumber(i);
    // A number past the last line gives an empty string, not an error.
    return block.isValid() ? block.text() : QString();
}

QCheckBox *CreateFlagBox(QWidget *parent, const char *name, const char *caption, bool checked)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

TMemoPrintPage::TMemoPrintPage(QWidget *owner) : TReportPage(owner)
{
    SetFilter({QString::fromUtf8(TextFileFilter), QStringLiteral("txt"), QString()});
}

QLayout *TMemoPrintPage::CreateTextMemo(QWidget *parent)
{
    CreateReportMemo(MemoMode::Editable);
    Memo->setParent(parent);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setMinimumSize(240, 160);
    auto *label = new QLabel(QStringLiteral("Текст:"), parent);
    label->setBuddy(Memo);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Количество строк:"), parent));
    lblStrCount = new QLabel(parent);
    lblStrCount->setObjectName(QStringLiteral("lblStrCount"));
    count->addWidget(lblStrCount, 1);
    auto *layout = new QVBoxLayout;
    layout->addWidget(label);
    layout->addWidget(Memo, 1);
    layout->addLayout(count);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TMemoPrintPage::UpdateCount);
    // The signal fires only on a later change, so the first count is written here.
    UpdateCount();
    return layout;
}

void TMemoPrintPage::SetStopButton(QPushButton *button)
{
    btnStop = button;
    btnStop->setEnabled(false);
}

void TMemoPrintPage::UpdatePage()
{
    UpdateCount();
}

void TMemoPrintPage::UpdateCount()
{
    lblStrCount->setText(QString::number(MemoLineCount(Memo)));
}

void TMemoPrintPage::EnableButtons(bool value)
{
    TReportPage::EnableButtons(value);
    // "Прервать" only while the memo prints; the print enables it itself.
    btnStop->setEnabled(false);
}

void TMemoPrintPage::btnStopClick()
{
    // PrintMemo looks at the flag before each line, so a line already being printed is finished
    // first.
    FStopFlag = true;
}

void TMemoPrintPage::PrintMemo()
{
    // Cleared so that a stop left over from an earlier print does not end this one at its first
    // line.
    FStopFlag = false;
    // Has to come after the EnableButtons(false) that starts an action, which switches this button
    // off with the others.
    btnStop->setEnabled(true);
    TPageLoop loop(this, FStopFlag);
    TDriver &d = Driver();
    // The count is fixed at the start: lines added during the print are left out, and removed ones
    // print as empty strings.
    const int count = MemoLineCount(Memo);
    for (int i = 0; i < count; ++i) {
        loop.CheckStop();
        d.StringForPrinting = MemoLine(Memo, i);
        loop.Check2(d.PrintStringWithFont());
    }
}

void TMemoPrintPage::btnLoadClick()
{
    QString fileName;
    if (!OpenFileDialog(this, fileName, QString::fromUtf8(TextFileFilter)))
        return;
    QString text = AnsiFileToText(ReadFileData(fileName));
    // The pairs go first; replacing lone returns first would turn one "\r\n" into two line breaks
    // and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A file's last line break ends its last line; it starts no new one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // A file of "a\r\nb\r\n" arrives here as "a\nb" and counts as 2 lines. Setting the text also
    // fires textChanged, which refreshes the count.
    Memo->setPlainText(text);
}

void TMemoPrintPage::btnSaveClick()
{
    SaveReportAs(this);
}
