#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QTimer;
class TTimer;

using TTimerEvent = std::function<void(TTimer *Sender)>;

// Timers that any thread may switch while their events run on the window
// thread. Every switch is a queued call to one object living on the window
// thread, which starts and stops one QTimer per running timer; the queue keeps
// the switches of all threads in the order they were made.
class TTimers : public QObject
{
    Q_OBJECT
public:
    // The program's one list; created on first use and moved to the
    // application's thread.
    static TTimers &Instance();

    int Count() const;
    TTimer *Items(int index) const;
    TTimer *ItemByID(int ID) const;
    TTimer *ItemByTimerID(int TimerID) const;

    // Window timers running now (read on the window thread only).
    int RunningCount() const;

private:
    friend class TTimer;
    TTimers();
    ~TTimers() override;

    void Insert(TTimer *timer);
    void Remove(TTimer *timer);
    void Post(int message, int id);
    // Runs on the window thread.
    void WindowProc(int message, int id);
    void TimerProc(int id);

    TTimer *FindByID(int ID) const;

    // Guards the list, the timers' fields and the firing mark.
    mutable std::recursive_mutex FCS;
    std::condition_variable_any FFiringDone;
    int FFiringID = 0;
    std::thread::id FFiringThread;
    std::vector<TTimer *> FList;
    int FLastID = 0;
    // Window thread only.
    QHash<int, QTimer *> FWindowTimers;
};

// One lock timer: Enabled, Interval (ms, 1000 when created) and OnTimer; it
// fires every Interval on the window thread until disabled.
class TTimer
{
public:
    static constexpr int WM_TIMERSTART = 0x401;
    static constexpr int WM_TIMERSTOP = 0x402;

    TTimer();
    ~TTimer();
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    int ID() const { return FID; }
    int TimerID() const { return FTimerID.load(); }

    bool Enabled() const;
    void SetEnabled(bool Value);
    uint32_t Interval() const;
    void SetInterval(uint32_t Value);
    TTimerEvent OnTimer() const;
    void SetOnTimer(TTimerEvent Value);

private:
    friend class TTimers;
    bool ShouldRun() const;
    void UpdateTimer();

    int FID = 0;
    std::atomic<int> FTimerID{0};
    // Atomic so that a switch to the value a timer already has (the common
    // case on every exchange) returns without the list's lock.
    std::atomic<bool> FEnabled{false};
    std::atomic<uint32_t> FInterval{1000};
    TTimerEvent FOnTimer;
};
