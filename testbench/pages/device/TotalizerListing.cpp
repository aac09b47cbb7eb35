/*
 * Gives listing pages a read-only memo, a stop button and a common frame for long reads.
 * RunListing arms the button, prints the heading and runs the caller's loop, which ends normally
 * or by ELoopAbort. The stop button only sets a flag; the loop has to look at it through
 * TPageLoop.
 */
#include "testbench/pages/device/TotalizerListing.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>
#include <iterator>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"

namespace {

// Keep the numbers ascending: the binary search relies on it, and the assertion below breaks the
// build otherwise. For example, 4285 is found and 4284 is not.
constexpr int CountRegisters[] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
                                  4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
static_assert(std::is_sorted(std::begin(CountRegisters), std::end(CountRegisters)));

} // namespace

bool IsCountRegister(int number)
{
    return std::binary_search(std::begin(CountRegisters), std::end(CountRegisters), number);
}

TTotalizerListPage::TTotalizerListPage(QWidget *owner) : TReportPage(owner)
{
    CreateReportMemo(MemoMode::ReadOnly);
    btnStop = CreateTableButton(this, "btnStop", "Прервать", nullptr);
    btnStop->setEnabled(false);
    Bind(btnStop, &QPushButton::clicked, &TTotalizerListPage::btnStopClick);
}

void TTotalizerListPage::btnStopClick()
{
    FStopFlag = true;
}

void TTotalizerListPage::EnableButtons(bool value)
{
    // The base call comes first, so that the stop button is off again whatever it did to the
    // page's buttons.
    TReportPage::EnableButtons(value);
    if (value)
        btnStop->setEnabled(false);
}

void TTotalizerListPage::RunListing(const QString &caption, const std::function<void(const TPageLoop &)> &loop)
{
    btnStop->setEnabled(true);
    // Clears a stop left over from an earlier run, which would otherwise end this one at its first
    // check.
    FStopFlag = false;

    Memo->clear();
    AddText(QString());
    AddText(caption);
    AddText(QStringLiteral(" ") + QString(54, QLatin1Char('-')));
    TPageLoop pageLoop(this, FStopFlag);
    try {
        loop(pageLoop);
        QTextCursor cursor = Memo->textCursor();
        // A finished listing is scrolled back to its top. An aborted one skips this, so the lines
        // read so far stay with the message after them.
        cursor.setPosition(0);
        Memo->setTextCursor(cursor);
        Memo->ensureCursorVisible();
    } catch (const ELoopAbort &e) {
        AddText(e.Message());
    }
}
