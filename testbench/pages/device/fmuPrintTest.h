#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QLabel;
class QSpinBox;

// Three printing tests on the window thread: an endless print cycle under
// the driver's port lock, a print of every font, and a speed test.
class TfmPrintTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget *owner = nullptr);

    QPushButton *btnStartPrintWithLock;
    QPushButton *btnStopPrintWithLock;
    QCheckBox *chbStopOnError;
    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblTxSpeed;
    QLabel *lblErrRate;
    QLabel *lblTimeLeft;
    QLabel *lblCommandTime;
    QSpinBox *sePrintCount;
    QPushButton *btnStartSpeedPrintTest;
    QPushButton *btnStopSpeedPrintTest;
    QLabel *lblSpeedPrinting;
    QPushButton *btnFonts;

    void EnableButtons(bool value) override;

    void btnStartPrintWithLockClick();
    void btnStopClick();
    void btnStartSpeedPrintTestClick();
    void btnFontsClick();

    bool LockTestRunning() const { return FLockTestRunning; }

private:
    // One cycle of the lock test; the result of its last print (0 when the
    // lock was refused).
    int LockCycle(const class TPageLoop &loop);

    bool FStopFlag = false;
    bool FLockTestRunning = false;
};
