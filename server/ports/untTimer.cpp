#include "server/ports/untTimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

TTimers &TTimers::Instance()
{
    // Never freed: timers of static objects may outlive the application
    // object, and the QTimers die with the process.
    static TTimers *instance = [] {
        auto *t = new TTimers;
        if (QCoreApplication *app = QCoreApplication::instance())
            t->moveToThread(app->thread());
        return t;
    }();
    return *instance;
}

TTimers::TTimers() = default;
TTimers::~TTimers() = default;

int TTimers::Count() const
{
    std::lock_guard lock(FCS);
    return int(FList.size());
}

TTimer *TTimers::Items(int index) const
{
    std::lock_guard lock(FCS);
    return index >= 0 && index < int(FList.size()) ? FList[size_t(index)] : nullptr;
}

TTimer *TTimers::FindByID(int ID) const
{
    for (TTimer *t : FList)
        if (t->FID == ID)
            return t;
    return nullptr;
}

TTimer *TTimers::ItemByID(int ID) const
{
    std::lock_guard lock(FCS);
    return FindByID(ID);
}

TTimer *TTimers::ItemByTimerID(int TimerID) const
{
    std::lock_guard lock(FCS);
    for (TTimer *t : FList)
        if (t->FTimerID.load() == TimerID)
            return t;
    return nullptr;
}

int TTimers::RunningCount() const
{
    int n = 0;
    for (QTimer *t : FWindowTimers)
        if (t->isActive())
            ++n;
    return n;
}

void TTimers::Insert(TTimer *timer)
{
    std::lock_guard lock(FCS);
    timer->FID = ++FLastID;
    FList.push_back(timer);
}

void TTimers::Remove(TTimer *timer)
{
    std::unique_lock lock(FCS);
    FList.erase(std::remove(FList.begin(), FList.end(), timer), FList.end());
    timer->FEnabled = false;
    const int id = timer->FID;
    if (QThread::currentThread() == thread())
        WindowProc(TTimer::WM_TIMERSTOP, id);
    else
        Post(TTimer::WM_TIMERSTOP, id);
    // An event of this timer running on the window thread must end before
    // its owner goes away.
    FFiringDone.wait(lock, [&] {
        return FFiringID != id || FFiringThread == std::this_thread::get_id();
    });
}

void TTimers::Post(int message, int id)
{
    QMetaObject::invokeMethod(this, [this, message, id] { WindowProc(message, id); },
                              Qt::QueuedConnection);
}

void TTimers::WindowProc(int message, int id)
{
    std::lock_guard lock(FCS);
    TTimer *timer = FindByID(id);
    if (message == TTimer::WM_TIMERSTART && timer && timer->ShouldRun()) {
        QTimer *&wt = FWindowTimers[id];
        if (!wt) {
            wt = new QTimer(this);
            // A lock must never be released before its full timeout.
            wt->setTimerType(Qt::PreciseTimer);
            connect(wt, &QTimer::timeout, this, [this, id] { TimerProc(id); });
        }
        wt->start(int(std::min<uint32_t>(timer->FInterval.load(), uint32_t(INT32_MAX))));
        timer->FTimerID = wt->timerId();
        return;
    }
    // A stop, or a start that a later switch has overtaken.
    if (QTimer *wt = FWindowTimers.take(id)) {
        wt->stop();
        wt->deleteLater();
    }
    if (timer)
        timer->FTimerID = 0;
}

void TTimers::TimerProc(int id)
{
    TTimerEvent handler;
    TTimer *timer = nullptr;
    {
        std::lock_guard lock(FCS);
        timer = FindByID(id);
        if (!timer || timer->FTimerID.load() == 0 || !timer->ShouldRun())
            return;
        handler = timer->FOnTimer;
        FFiringID = id;
        FFiringThread = std::this_thread::get_id();
    }
    try {
        handler(timer);
    } catch (...) {
        // Nothing may cross the event loop; the timer fires again next time.
    }
    std::lock_guard lock(FCS);
    FFiringID = 0;
    FFiringThread = {};
    FFiringDone.notify_all();
}

TTimer::TTimer()
{
    TTimers::Instance().Insert(this);
}

TTimer::~TTimer()
{
    TTimers::Instance().Remove(this);
}

bool TTimer::Enabled() const
{
    return FEnabled;
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    std::lock_guard lock(TTimers::Instance().FCS);
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

uint32_t TTimer::Interval() const
{
    return FInterval;
}

void TTimer::SetInterval(uint32_t Value)
{
    if (Value == FInterval)
        return;
    std::lock_guard lock(TTimers::Instance().FCS);
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

TTimerEvent TTimer::OnTimer() const
{
    std::lock_guard lock(TTimers::Instance().FCS);
    return FOnTimer;
}

void TTimer::SetOnTimer(TTimerEvent Value)
{
    std::lock_guard lock(TTimers::Instance().FCS);
    FOnTimer = std::move(Value);
    UpdateTimer();
}

bool TTimer::ShouldRun() const
{
    return FInterval != 0 && FEnabled && FOnTimer;
}

// Called under the list's lock, so the posts of all threads keep the order of
// the switches. A stop is posted even while no window timer is known to run:
// a start may still be on its way.
void TTimer::UpdateTimer()
{
    TTimers::Instance().Post(ShouldRun() ? WM_TIMERSTART : WM_TIMERSTOP, FID);
}
