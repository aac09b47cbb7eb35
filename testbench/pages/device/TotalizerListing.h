#pragma once

#include <functional>

#include "testbench/frame/ReportPage.h"

class QPushButton;
class TPageLoop;

// The frame of a register listing on the window thread: caption block,
// "Прервать" enabled only while it runs, the interruption or error line as
// the report's last line, the caret at the start only after a whole loop.
class TTotalizerListPage : public TReportPage
{
    Q_OBJECT
public:
    explicit TTotalizerListPage(QWidget *owner = nullptr);

    QPushButton *btnStop;
    bool FStopFlag = false;

    void btnStopClick();
    // "Прервать" stays off at rest, whatever the other buttons do.
    void EnableButtons(bool value) override;

protected:
    // Runs inside a page action; loop raises ELoopAbort to end early.
    void RunListing(const QString &caption, const std::function<void(const TPageLoop &)> &loop);
};

// The 27 extended registers that hold a count, not an amount (sorted).
bool IsCountRegister(int number);
