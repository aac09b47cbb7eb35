#pragma once

#include <QString>

#include "testbench/frame/ReportPage.h"

class QCheckBox;
class QLabel;
class QLayout;

// The file dialogs' filter of the text and encoding pages.
extern const char *const TextFileFilter;

// Lines of the memo: none when it is empty.
int MemoLineCount(const QPlainTextEdit *memo);
// Line i, empty when the memo has no such line (any more).
QString MemoLine(const QPlainTextEdit *memo, int i);

// A check box of a printing page's flags.
QCheckBox *CreateFlagBox(QWidget *parent, const char *name, const char *caption, bool checked);

// What the text and encoding pages share: an editable memo printed line by
// line, its line count, "Прервать" and the memo's text files.
class TMemoPrintPage : public TReportPage
{
    Q_OBJECT
public:
    explicit TMemoPrintPage(QWidget *owner = nullptr);

    QLabel *lblStrCount = nullptr;
    QPushButton *btnStop = nullptr;

    void UpdatePage() override;
    void EnableButtons(bool value) override;

    void btnStopClick();
    // The open dialog, then the file's text (1251, or UTF-8 with a byte-order
    // mark) into the memo; a file that cannot be read raises an Exception and
    // leaves the memo as it was.
    void btnLoadClick();
    // The save dialog (which asks before it overwrites a file), then the
    // memo's lines in the ANSI code page.
    void btnSaveClick();

protected:
    // Memo under "Текст:", with "Количество строк:" and the count below it.
    QLayout *CreateTextMemo(QWidget *parent);
    // "Прервать" of the button table; disabled until a print runs.
    void SetStopButton(QPushButton *button);
    // The memo printed with PrintStringWithFont, one line per call, on the
    // window thread (the caller has written the flags and the font): the
    // count taken once, the stop flag tested before each line, the first
    // non-zero result ending the print silently.
    void PrintMemo();

private:
    void UpdateCount();

    bool FStopFlag = false;
};
