// Lock timers switched from client threads, firing on the window thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/ports/untTimer.h"

namespace {

// Counts timer events and notes the thread they came on. The handler keeps a pointer to this
// object, so a Counter has to outlive the timer using it; the tests declare it before the timer
// for that reason.
struct Counter
{
    std::atomic<int> fired{0};
    // Starts true and is only ever cleared, so a single event on a wrong thread is enough to fail
    // the check.
    std::atomic<bool> onWindowThread{true};
    QElapsedTimer firstAt;
    std::atomic<bool> haveFirst{false};

    TTimerEvent Handler()
    {
        return [this](TTimer *) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                onWindowThread = false;
            if (!haveFirst.exchange(true))
                firstAt.start();
            ++fired;
        };
    }
};

// A timer that is known to fire: waiting for some of its events gives the
// others time to misbehave without sleeping a fixed time.
struct Reference
{
    // Declared before timer so that it is destroyed after it.
    Counter counter;
    TTimer timer;

    explicit Reference(uint32_t interval)
    {
        timer.SetInterval(interval);
        timer.SetOnTimer(counter.Handler());
        timer.SetEnabled(true);
    }
    // Waits for n more events from now on: with 4 fired and n = 3 it waits for the 7th. The wait
    // processes events on the calling thread, which lets the other window timers fire too. Returns
    // false if they don't come within 5 seconds.
    bool WaitEvents(int n)
    {
        const int target = counter.fired + n;
        return QTest::qWaitFor([&] { return counter.fired >= target; }, 5000);
    }
};

// Returns only after f has finished. The window thread is blocked in join meanwhile, so it cannot
// handle timer events between the calls made inside f.
void RunOnThread(const std::function<void()> &f)
{
    std::thread t(f);
    t.join();
}

class TimerTest : public ::testing::Test
{
protected:
    // Window timers of other tests' objects still alive.
    int baseline = TTimers::Instance().RunningCount();
};

} // namespace

TEST_F(TimerTest, FiresOnWindowThreadWhenSwitchedFromClientThread)
{
    Counter c;
    TTimer timer;
    timer.SetOnTimer(c.Handler());
    timer.SetInterval(20);
    RunOnThread([&] { timer.SetEnabled(true); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.fired >= 3; }, 5000));
    EXPECT_TRUE(c.onWindowThread);
    // The window timer's number: nonzero while one runs, 0 when there is none, as checked after
    // the stop.
    EXPECT_NE(timer.TimerID(), 0);

    RunOnThread([&] { timer.SetEnabled(false); });
    Reference ref(20);
    ASSERT_TRUE(ref.WaitEvents(1)); // the stop has been handled by now
    // Read only after the stop has been handled, so an event that was already on its way is not
    // mistaken for a late one.
    const int after = c.fired;
    ASSERT_TRUE(ref.WaitEvents(3));
    EXPECT_EQ(c.fired, after);
    EXPECT_EQ(timer.TimerID(), 0);
}

TEST_F(TimerTest, NeverFiresWithoutIntervalOrHandler)
{
    Counter zero;
    TTimer noInterval;
    noInterval.SetOnTimer(zero.Handler());
    // An interval of 0 counts as no interval: the timer may be enabled but gets no window timer.
    noInterval.SetInterval(0);
    noInterval.SetEnabled(true);

    TTimer noHandler;
    noHandler.SetInterval(10);
    noHandler.SetEnabled(true);

    Reference ref(10);
    ASSERT_TRUE(ref.WaitEvents(5));
    EXPECT_EQ(zero.fired, 0);
    EXPECT_EQ(noInterval.TimerID(), 0);
    EXPECT_EQ(noHandler.TimerID(), 0);
    // The one extra window timer belongs to ref; neither of the two incomplete timers may add its
    // own.
    EXPECT_EQ(TTimers::Instance().RunningCount(), baseline + 1);
}

TEST_F(TimerTest, QuickToggleFromClientThreadLeavesOneTimerAFullIntervalAfterLastEnable)
{
    Counter c;
    TTimer timer;
    timer.SetOnTimer(c.Handler());
    timer.SetInterval(150);
    QElapsedTimer sinceLastEnable;
    RunOnThread([&] {
        timer.SetEnabled(true);
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        // Started after the last enable. A window timer left from an earlier enable could fire too
        // early, and the check below would see it; its 1 ms of slack allows for rounding.
        sinceLastEnable.start();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.fired >= 1; }, 5000));
    EXPECT_GE(sinceLastEnable.elapsed(), 150 - 1);
    // The one extra is the timer itself; a second one left over from the first enable would make
    // it baseline + 2.
    EXPECT_EQ(TTimers::Instance().RunningCount(), baseline + 1);
}

TEST_F(TimerTest, EnableThenDisableFromClientThreadLeavesNothingRunning)
{
    // The disable comes before the window thread has started the timer.
    Counter c;
    TTimer timer;
    timer.SetOnTimer(c.Handler());
    timer.SetInterval(10);
    RunOnThread([&] {
        timer.SetEnabled(true);
        timer.SetEnabled(false);
    });
    // Same interval as the timer under test, so five of its events leave time for a wrongly
    // started one to show.
    Reference ref(10);
    ASSERT_TRUE(ref.WaitEvents(5));
    EXPECT_EQ(c.fired, 0);
    EXPECT_EQ(TTimers::Instance().RunningCount(), baseline + 1);
}

TEST_F(TimerTest, DestroyedTimerStopsFiringAndLeavesNoWindowTimer)
{
    Counter c;
    // Allocated by hand because it is deleted in mid-test and from another thread.
    auto *timer = new TTimer;
    timer->SetOnTimer(c.Handler());
    timer->SetInterval(10);
    timer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.fired >= 1; }, 5000));
    const int id = timer->ID();
    RunOnThread([&] { delete timer; });
    EXPECT_EQ(TTimers::Instance().ItemByID(id), nullptr);
    // The destructor has returned by now, so the count may not grow from here on.
    const int after = c.fired;
    Reference ref(10);
    ASSERT_TRUE(ref.WaitEvents(5));
    EXPECT_EQ(c.fired, after);
    EXPECT_EQ(TTimers::Instance().RunningCount(), baseline + 1);
}

// The event runs on the window thread while another thread deletes its timer. The flags order the
// steps: entered, destroying, then done at the end of the event; the destructor may return only
// after done.
TEST_F(TimerTest, DestroyWaitsForTheRunningEvent)
{
    std::atomic<bool> entered{false}, destroying{false}, done{false};
    auto *timer = new TTimer;
    timer->SetInterval(10);
    timer->SetOnTimer([&](TTimer *) {
        // Only the first event takes part; a later one returns at once.
        if (entered.exchange(true))
            return;
        QElapsedTimer t;
        t.start();
        // Bounded, so that the event ends even if the destroying thread never gets there.
        while (!destroying && t.elapsed() < 2000)
            std::this_thread::yield();
        // Stay inside a little longer so the destructor is surely waiting.
        t.restart();
        while (t.elapsed() < 30)
            std::this_thread::yield();
        done = true;
    });
    timer->SetEnabled(true);
    std::atomic<bool> doneWhenDestroyed{false};
    std::thread destroyer([&] {
        QElapsedTimer t;
        t.start();
        while (!entered && t.elapsed() < 5000)
            std::this_thread::yield();
        // Set before the delete, which blocks until the event ends, while the event itself waits
        // for this flag.
        destroying = true;
        delete timer;
        // Read right after the delete returns: false here would mean the destructor did not wait.
        doneWhenDestroyed = done.load();
    });
    // The wait has to come before join, since it is what lets the timer fire on this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    destroyer.join();
    EXPECT_TRUE(doneWhenDestroyed);
}

TEST_F(TimerTest, SettersKeepValuesAndIDsAreUnique)
{
    TTimer a, b;
    EXPECT_NE(a.ID(), b.ID());
    EXPECT_FALSE(a.Enabled());
    // A new timer is switched off and has an interval of 1000.
    EXPECT_EQ(a.Interval(), 1000u);
    a.SetInterval(250);
    EXPECT_EQ(a.Interval(), 250u);
    EXPECT_EQ(TTimers::Instance().ItemByID(b.ID()), &b);
}
