#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "shared/NotifyThread.h"
#include "testbench/frame/untDriver.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class TBaseForm;

// The worker thread of a test page. The body runs on its own thread with a
// driver instance it holds by shared ownership, so freeing the shared driver
// meanwhile leaves it working on its own. When the body has returned, the
// completion runs on the window thread as a queued call, which is dropped
// once this object is gone. The worker never waits for the window thread;
// destroying this object sets the stop flag and waits for the body.
class TPageWorker : public QObject
{
public:
    using TBody = std::function<void(TDriver &driver)>;

    explicit TPageWorker(QWidget *page);
    ~TPageWorker() override;

    // Waits for the previous worker, clears the stop flag and starts body
    // on a new thread; completion runs after it on the window thread.
    void Start(std::shared_ptr<TDriver> driver, TBody body, std::function<void()> completion);
    // Sets the stop flag and waits until the body has returned; a pending
    // completion is not run.
    void Free();

    void Stop() { FStopFlag.store(true); }
    bool Stopped() const { return FStopFlag.load(); }
    // From Start until the completion has run.
    bool Running() const { return FRunning; }

    // Disconnects the running worker's instance (until its completion has
    // run): the one the run used, also when the shared one was freed meanwhile.
    void Disconnect();

    // An exception that ended the body: its text, and the driver's code for
    // a driver error (-1 for any other). Read in the completion.
    bool Failed() const { return FFailed; }
    int ErrorCode() const { return FErrorCode; }
    QString ErrorText() const { return FErrorText; }

protected:
    // Closing the page's window asks the worker to stop.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Completed(int run, const std::function<void()> &completion);

    QWidget *FPage;
    QPointer<QWidget> FWindow;
    std::unique_ptr<TNotifyThread> FThread;
    std::shared_ptr<TDriver> FDriver;
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FDone{false};
    bool FRunning = false;
    int FRun = 0; // window thread only
    // Written by the body's thread, read after FDone.
    bool FFailed = false;
    int FErrorCode = 0;
    QString FErrorText;
};

// The refresh timer of a page with a worker: stopped at first, each tick in
// the page's guard.
QTimer *NewPageTimer(TBaseForm *page, int ms, std::function<void()> tick);

// A counter label starting at "0", wide enough for ten digits.
QLabel *NewCounterLabel(QWidget *parent, const char *name);
