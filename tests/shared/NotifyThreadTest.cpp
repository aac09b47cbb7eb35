/*
 * Checks the life of a TNotifyThread: it is created idle, Resume starts the worker, the callback
 * runs there with the thread object as its argument, and finished follows whether the callback
 * returns, throws or is null. Terminate sets a flag that the callback has to poll; destroying a
 * running thread sets it as well and waits. Values shared with a worker are atomic, and the
 * polling loops have five-second deadlines so that a failure cannot hang the tests.
 */
#include <QDeadlineTimer>
#include <QTest>
#include <atomic>
#include <stdexcept>
#include <gtest/gtest.h>
#include <memory>

#include "shared/NotifyThread.h"

TEST(TNotifyThread, NeverStartedNeverRuns)
{
    std::atomic<int> runs{0};
    {
        // The inner scope destroys the thread before the count is read, so a run started by the
        // destructor would be counted too.
        TNotifyThread t([&](TNotifyThread *) { ++runs; });
        EXPECT_FALSE(t.isRunning());
        EXPECT_FALSE(t.Terminated());
    }
    EXPECT_EQ(runs.load(), 0);
}

TEST(TNotifyThread, RunsTheCallbackOnceWithItselfAsSender)
{
    std::atomic<int> runs{0};
    std::atomic<TNotifyThread *> sender{nullptr};
    std::atomic<bool> onWorker{false};
    TNotifyThread t([&](TNotifyThread *s) {
        sender = s;
        onWorker = QThread::currentThread() == s;
        ++runs;
    });
    bool finishedOnOwner = false;
    QObject receiver;
    // The signal comes from the worker while the receiver lives on the test's thread, so the slot
    // is queued and needs the event loop that qWaitFor turns. For the same reason a plain bool is
    // enough here.
    QObject::connect(&t, &QThread::finished, &receiver,
                     [&] { finishedOnOwner = QThread::currentThread() == receiver.thread(); });
    t.Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishedOnOwner; }));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(sender.load(), &t);
    EXPECT_TRUE(onWorker.load());
    EXPECT_FALSE(t.Terminated());
}

TEST(TNotifyThread, WithoutCallbackEndsAtOnce)
{
    TNotifyThread t(nullptr);
    // Counted atomically: the signal comes on the worker, and QThread::wait's
    // ordering is not one the thread sanitizer can see.
    std::atomic<int> finished{0};
    QObject::connect(&t, &QThread::finished, &t, [&] { ++finished; }, Qt::DirectConnection);
    t.Resume();
    EXPECT_TRUE(t.wait(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == 1; }));
}

TEST(TNotifyThread, FreeingARunningThreadSetsTerminatedAndWaits)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawTerminated{false};
    std::atomic<bool> returned{false};
    auto t = std::make_unique<TNotifyThread>([&](TNotifyThread *self) {
        started = true;
        QDeadlineTimer deadline(5000);
        while (!self->Terminated() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        // Stays false when the deadline ended the loop, so a flag that was never set is told apart
        // from one that was seen.
        sawTerminated = self->Terminated();
        returned = true;
    });
    t->Resume();
    // The callback must be running before the reset, or the test would not show that a running one
    // is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }));
    t.reset();
    EXPECT_TRUE(returned.load()); // the destructor waited for the callback
    EXPECT_TRUE(sawTerminated.load());
}

TEST(TNotifyThread, TerminateIsOnlyAFlag)
{
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    TNotifyThread t([&](TNotifyThread *) {
        QDeadlineTimer deadline(5000);
        // The loop does not look at Terminated, so the thread has to outlive the Terminate call.
        while (!release && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        done = true;
    });
    t.Resume();
    t.Terminate();
    EXPECT_TRUE(t.Terminated());
    EXPECT_TRUE(t.isRunning()); // runs on until the owner's own flag is set
    EXPECT_FALSE(done.load());
    release = true;
    EXPECT_TRUE(t.wait(5000));
    EXPECT_TRUE(done.load());
}

// An exception leaving a thread would end the program: the callback's ends
// there, and the owner still gets its end event.
TEST(TNotifyThread, FailedCallbackStillFinishes)
{
    std::atomic<int> finished{0};
    std::atomic<bool> after{false};
    TNotifyThread t([&](TNotifyThread *) {
        throw std::runtime_error("device gone");
        after = true;
    });
    // With no receiver given, the lambda runs on the emitting thread, hence the atomic counter.
    QObject::connect(&t, &QThread::finished, [&] { ++finished; });
    t.Resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == 1; }));
    EXPECT_FALSE(after.load());
}
