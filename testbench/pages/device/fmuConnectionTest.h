#pragma once

#include <atomic>
#include <cstdint>

#include "testbench/frame/untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDriver;
class TPageWorker;

// How reliably and how fast the device answers: a worker sends one status
// request after another until stopped, a timer shows the statistics. A
// second part times the printing of 100 lines on the window thread.
class TfmConnectionTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget *owner = nullptr);
    ~TfmConnectionTest() override;

    QLabel *lblRepCount;
    QLabel *lblErrCount;
    QLabel *lblTxSpeed;
    QLabel *lblCommandTime;
    QLabel *lblErrRate;
    QLabel *lblTimeLeft;
    QCheckBox *chkCheckFM;
    QCheckBox *chkUseShortStatus;
    QCheckBox *chbStopOnError;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QLabel *lblTest;
    QPushButton *btnTestConnect;
    QLineEdit *edtTime;
    QTimer *Timer;

    void btnStartClick();
    void btnStopClick();
    void btnTestConnectClick();
    void UpdateInfo();

    // The counters as the worker leaves them.
    int RepCount() const { return FRepCount.load(); }
    int ErrCount() const { return FErrCount.load(); }
    bool Running() const;

private:
    // While a run is on: stop enabled, the start controls disabled; and back.
    void EnableRunControls(bool running);
    void ThreadProc(TDriver &driver);
    void ThreadFinished();

    // Written by the worker, read by the timer; the two boxes reach the
    // worker through FCheckFM and FUseShortStatus.
    std::atomic<int32_t> FRepCount{0};
    std::atomic<int32_t> FErrCount{0};
    std::atomic<int32_t> FResultCode{0};
    std::atomic<uint32_t> FTickCount{0};
    std::atomic<uint32_t> FTimeLeft{0};
    std::atomic<int32_t> FSpeed{0};
    std::atomic<double> FErrRate{0};
    std::atomic<bool> FStopOnError{false};
    std::atomic<bool> FCheckFM{false};
    std::atomic<bool> FUseShortStatus{false};
    TPageWorker *FThread;
};
