#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class Device;
class TNotifyThread;

// A text two threads may read and write.
class TThreadString
{
public:
    QString Value() const;
    void SetValue(const QString &AValue);

private:
    QString FValue;
    mutable std::mutex FLock;
};

// The progress and outcome of a task: the worker writes it, the window
// thread polls it. Flags and counters are atomics; texts lock.
class TTaskState
{
public:
    void Start(int AItemCount);
    void Stop(const QString &AText, bool ASucceeded);
    void Success();
    void Fail(const QString &AErrorText);
    void UserCancel();
    // Raises the silent abort "Операция отменена" once a stop was asked for.
    void CheckStopFlag() const;
    void Reset() { FStopFlag = false; }
    void StepProgress(int ACount) { FItemNumber += ACount; }
    void UpdateItemNumber(int AItemNumber) { FItemNumber = AItemNumber; }
    void UpdateErrorCount(int AErrorCount) { FErrorCount = AErrorCount; }
    void UpdateTickCount(uint32_t Value) { FTickCount = Value; }
    void IncErrorCount(int ACount) { FErrorCount += ACount; }
    void UpdateDataSize(int ADataSize);

    QString Text() const { return FText.Value(); }
    void SetText(const QString &AText) { FText.SetValue(AText); }
    QString FailedInfo() const { return FFailedInfo.Value(); }
    void SetFailedInfo(const QString &AText) { FFailedInfo.SetValue(AText); }
    QString SuccessText() const { return FSuccessText.Value(); }
    void SetSuccessText(const QString &AText) { FSuccessText.SetValue(AText); }

    bool IsRunning() const { return FIsRunning; }
    bool Completed() const { return FCompleted; }
    bool Succeeded() const { return FSucceeded; }
    bool StopFlag() const { return FStopFlag; }
    bool UserCancelled() const { return FUserCancelled; }
    int ItemNumber() const { return FItemNumber; }
    int ItemCount() const { return FItemCount; }
    int DataSize() const { return FDataSize; }
    int DataSpeed() const { return FDataSpeed; }
    int ErrorCount() const { return FErrorCount; }
    uint32_t TickCount() const { return FTickCount; }
    QDateTime StartTime() const;

    int Percents() const;
    // Milliseconds since the start, as an unsigned 32-bit difference.
    uint32_t TimeElapsed() const;
    // The estimated total less the time elapsed; 0 before any progress.
    int64_t TimeRemain() const;

private:
    TThreadString FText;
    std::atomic<int> FDataSize{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FCompleted{false};
    std::atomic<int> FItemNumber{0};
    std::atomic<int> FItemCount{0};
    QDateTime FStartTime;
    mutable std::mutex FTimeLock; // FStartTime
    std::atomic<bool> FSucceeded{false};
    std::atomic<int> FDataSpeed{0};
    std::atomic<uint32_t> FTickCount{0};
    std::atomic<bool> FIsRunning{false};
    std::atomic<int> FErrorCount{0};
    TThreadString FFailedInfo;
    std::atomic<bool> FUserCancelled{false};
    TThreadString FSuccessText;
};

// The base of a task: DoExecute runs on a worker thread of its own; the
// completion step runs on the window thread as a queued call with the task
// as context, so it is dropped once the task is gone. Stop and Cancel wait
// for the worker on the window thread; the worker never waits for it.
class TWorkThread : public QObject
{
    Q_OBJECT
public:
    TWorkThread();
    ~TWorkThread() override;

    QString Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    bool Started() const { return FStarted; }
    TTaskState &State() { return FState; }
    void SetOnCompleted(std::function<void(TWorkThread *Sender)> AOnCompleted) { FOnCompleted = std::move(AOnCompleted); }

    virtual void Execute();
    void Stop();
    virtual void Cancel();

protected:
    virtual void DoExecute() {}
    // Frees the worker thread, waiting until it has ended.
    void WaitForWorker();

private:
    void Completed();

    std::atomic<bool> FStarted{false};
    std::unique_ptr<TNotifyThread> FThread;
    int FRun = 0; // window thread only
    std::function<void(TWorkThread *)> FOnCompleted;
    TTaskState FState;
    QString FName;
};

// Waits until the device has its network address, then connects to it over
// TCP with a private driver instance.
class TCheckLANWorkTask : public TWorkThread
{
    Q_OBJECT
public:
    void Execute() override;
    void Cancel() override;

    // The DHCP wait's limit and poll period (tests shorten them).
    static void SetDhcpWaitTiming(int LimitMs, int PeriodMs);
    static constexpr int DhcpWaitLimitMs = 60000;
    static constexpr int DhcpWaitPeriodMs = 50;

protected:
    void DoExecute() override;

private:
    void Check();
    // The private instance's device, taken on the window thread (null: the
    // emulated bench).
    std::shared_ptr<Device> FPrivateDevice;
};
