#pragma once

#include <QThread>
#include <atomic>
#include <functional>

// A worker thread that runs one callback of its owner once.
//
// Created not started: the owner may connect finished() (delivered on the
// owner's thread after the callback returns) and then calls Resume(). The
// thread does not delete itself. Destroying a running thread sets Terminated
// and waits until the callback returns; the callbacks watch their owner's own
// stop flag, which the owner sets before it destroys the thread. A thread
// that was never started never runs its callback. An exception that leaves
// the callback ends it; finished() still follows.
class TNotifyThread : public QThread
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TNotifyThread *Sender)>;

    explicit TNotifyThread(TNotifyEvent AOnExecute, QObject *parent = nullptr);
    ~TNotifyThread() override;

    const TNotifyEvent &OnExecute() const { return FOnExecute; }
    // Only before Resume().
    void SetOnExecute(TNotifyEvent AOnExecute) { FOnExecute = std::move(AOnExecute); }

    void Resume() { start(); }
    // Sets the termination flag; the thread goes on until the callback returns.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }

protected:
    void run() override;

private:
    TNotifyEvent FOnExecute;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
};
