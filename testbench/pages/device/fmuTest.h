#pragma once

#include <QString>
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

// An endurance test of printing and receipts: a worker repeats a pass of
// random lines, a cut, sixteen cash registers and a receipt opened and
// cancelled, a given number of times or until stopped.
class TfmTest : public TPage
{
    Q_OBJECT
public:
    explicit TfmTest(QWidget *owner = nullptr);
    ~TfmTest() override;

    QLineEdit *edtCount;
    QLabel *lblRepCount;
    QLabel *lblErrorCount;
    QLabel *lblError;
    QCheckBox *chkStopOnError;
    QPushButton *btnStart;
    QPushButton *btnStop;
    QTimer *Timer;

    void btnStartClick();
    void btnStopClick();
    void UpdateInfo();

    bool Running() const;

    // A text of 0 to 39 characters U+00C0 to U+00D3.
    static QString GetRandomStr();

private:
    // While a run is on: stop enabled, the start controls disabled; and back.
    void EnableRunControls(bool running);
    void ThreadProc(TDriver &driver);
    void ThreadFinished();
    // Runs one examined call in a session; true when the test ends there.
    template <typename Call>
    bool Failed(TDriver &driver, Call call);

    std::atomic<int32_t> FRepCount{0};
    std::atomic<int32_t> FTotalCount{0};
    std::atomic<int32_t> FErrCount{0};
    std::atomic<int32_t> FResultCode{0};
    std::atomic<bool> FStopOnError{false};
    std::atomic<uint32_t> FTickCount{0};
    // The worker's until the completion.
    QString FResultDescription;
    TPageWorker *FThread;
};
