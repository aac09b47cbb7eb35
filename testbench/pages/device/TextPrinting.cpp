#include "testbench/pages/device/TextPrinting.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "shared/FileUtils.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/untPages.h"

const char *const TextFileFilter = "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*";

int MemoLineCount(const QPlainTextEdit *memo)
{
    return memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
}

QString MemoLine(const QPlainTextEdit *memo, int i)
{
    const QTextBlock block = memo->document()->findBlockByNumber(i);
    return block.isValid() ? block.text() : QString();
}

void PrintMemoLines(TPage &page, const QPlainTextEdit *memo, bool &stopFlag, QPushButton *btnStop)
{
    stopFlag = false;
    btnStop->setEnabled(true);
    TPageLoop loop(&page, stopFlag);
    TDriver &d = Driver();
    const int count = MemoLineCount(memo);
    for (int i = 0; i < count; ++i) {
        loop.CheckStop();
        d.StringForPrinting = MemoLine(memo, i);
        loop.Check2(d.PrintStringWithFont());
    }
}

void LoadMemoFromFile(QWidget *parent, QPlainTextEdit *memo)
{
    QString fileName;
    if (!OpenFileDialog(parent, fileName, QString::fromUtf8(TextFileFilter)))
        return;
    QString text = AnsiFileToText(ReadFileData(fileName));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A file's last line break ends its last line; it starts no new one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    memo->setPlainText(text);
}
