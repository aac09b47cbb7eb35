#pragma once

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;
class TPage;

// What the text and encoding pages share: the memo's lines as the user sees
// them, the line-by-line print and the memo's text files.

// The file dialogs' filter of both pages.
extern const char *const TextFileFilter;

// Lines of the memo: none when it is empty.
int MemoLineCount(const QPlainTextEdit *memo);
// Line i, empty when the memo has no such line (any more).
QString MemoLine(const QPlainTextEdit *memo, int i);

// The memo printed with PrintStringWithFont, one line per call, in a loop on
// the window thread (the caller has written the print flags and the font).
// The count is taken once; the stop flag (cleared here, set by btnStop) is
// tested before each line; the first non-zero result ends the print
// silently. btnStop is enabled while it runs.
void PrintMemoLines(TPage &page, const QPlainTextEdit *memo, bool &stopFlag, QPushButton *btnStop);

// The open dialog, then the chosen file's text (1251, or UTF-8 with a
// byte-order mark) into the memo. A file that cannot be read raises an
// Exception and leaves the memo as it was.
void LoadMemoFromFile(QWidget *parent, QPlainTextEdit *memo);
