/*
 * Keeps a list of the loops and waits now running on the window thread, so that they can be
 * stopped together and work can be put off until the last one ends. A page loop or wait enters the
 * list through a scope object and leaves it on destruction, also when an exception ends it.
 * Stopping is cooperative: StopAll sets flags and wakes waits, and each loop ends when it next
 * checks its flag.
 */
#include "testbench/frame/PageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <atomic>
#include <utility>

#include "platform/Ticks.h"
#include "shared/DelphiFormat.h"
#include "testbench/frame/untPages.h"

namespace {

// A running loop: its stop flag, and how to wake it when it waits.
struct TRunning
{
    bool *flag;
    std::function<void()> wake;
};

// Window thread only.
QList<TRunning *> &RunningLoops()
{
    static QList<TRunning *> loops;
    return loops;
}

QList<std::function<void()>> &IdleCalls()
{
    static QList<std::function<void()>> calls;
    return calls;
}

std::atomic<int> gPauseLimit{-1};

// Posts the call to the application object's thread; it runs from the event loop, not inside the
// caller.
void Queue(std::function<void()> f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// The list holds the address of FEntry, so the object must stay where it was built; hence no
// copying.
class TRunningScope
{
public:
    TRunningScope(bool *flag, std::function<void()> wake) : FEntry{flag, std::move(wake)}
    {
        RunningLoops().append(&FEntry);
    }
    ~TRunningScope()
    {
        RunningLoops().removeOne(&FEntry);
        if (RunningLoops().isEmpty()) {
            // The list is emptied before the calls are queued, so each is queued once and later
            // additions wait for the next idle moment.
            const QList<std::function<void()>> calls = std::exchange(IdleCalls(), {});
            for (const auto &f : calls)
                Queue(f);
        }
    }
    TRunningScope(const TRunningScope &) = delete;
    TRunningScope &operator=(const TRunningScope &) = delete;

private:
    TRunning FEntry;
};

} // namespace

ELoopAbort ELoopAbort::Interrupted()
{
    return ELoopAbort(QStringLiteral("<Прервано пользователем>"));
}

ELoopAbort ELoopAbort::Failed(int code, const QString &text)
{
    return ELoopAbort(Format(QStringLiteral("<Прервано в результате ошибки: %d %s>"), {code, text}));
}

struct TLoopEntry
{
    // The wake function stays empty because a page loop polls its flag between steps; only a wait
    // needs waking.
    explicit TLoopEntry(bool *flag) : scope(flag, {}) {}
    TRunningScope scope;
};

TPageLoop::TPageLoop(TPage *page, bool &stopFlag)
    : FPage(page), FStopFlag(stopFlag), FEntry(std::make_unique<TLoopEntry>(&stopFlag))
{
}

// Defined here, where TLoopEntry is complete, as unique_ptr needs for deleting it.
TPageLoop::~TPageLoop() = default;

void TPageLoop::CheckStop() const
{
    if (FStopFlag)
        throw ELoopAbort::Interrupted();
}

void TPageLoop::Check2(int resultCode) const
{
    // Handling events first lets a click on the stop button take effect in this very step, before
    // the result code is judged.
    QCoreApplication::processEvents();
    CheckStop();
    FPage->Check(resultCode);
}

void TPageLoop::Wait(uint32_t ms) const
{
    PageWait(ms, &FStopFlag);
}

void PageWait(uint32_t ms, const bool *stopFlag)
{
    const int limit = gPauseLimit;
    if (limit >= 0 && ms > uint32_t(limit))
        ms = uint32_t(limit);
    // The caller's flag is read-only here, so StopAll gets this separate one to set.
    bool ownFlag = false; // set by StopAll
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    auto done = [&] { return ownFlag || (stopFlag && *stopFlag) || GetTickCount() - start > ms; };
    // When it fires early, the timer restarts for the remainder: with ms 100 and 98 elapsed, for 3
    // ms. qMin keeps the unsigned subtraction from going below zero.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
            return;
        }
        // The timer may fire a little early: wait for the rest.
        timer.start(int(ms - qMin(ms, GetTickCount() - start)) + 1);
    });
    // Declared last and so destroyed first: the entry is off the list before the flag and loop it
    // refers to are gone.
    TRunningScope running(&ownFlag, [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    if (done())
        return;
    // One extra millisecond, because done requires more than ms to have passed.
    timer.start(int(ms) + 1);
    loop.exec();
}

void SetPauseLimit(int ms)
{
    gPauseLimit = ms;
}

int PauseLimit()
{
    return gPauseLimit;
}

namespace PageLoops {

int Running()
{
    return int(RunningLoops().size());
}

// Returns without waiting for the loops to end; use WhenIdle for work that must follow them.
void StopAll()
{
    for (TRunning *r : RunningLoops()) {
        *r->flag = true;
        if (r->wake)
            r->wake();
    }
}

void WhenIdle(std::function<void()> f)
{
    if (RunningLoops().isEmpty())
        Queue(std::move(f));
    else
        IdleCalls().append(std::move(f));
}

} // namespace PageLoops
