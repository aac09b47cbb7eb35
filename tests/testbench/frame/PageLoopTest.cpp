/*
 * Checks timed waits, nested page loops and their abort rules against the real clock and live Qt
 * timers. A loop counts as running from construction to destruction and is tied to a stop flag of
 * its caller, which StopAll raises for each running loop. The count is shared, so a test relies on
 * earlier loops having left their scope.
 */
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Ticks.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untPages.h"

namespace {

TEST(PageLoopTest, WaitPassesMoreThanItsTimeAndServesTimers)
{
    int fired = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    const uint32_t start = GetTickCount();
    PageWait(100);
    // Unsigned subtraction stays correct even if the tick counter wraps in between.
    const uint32_t elapsed = GetTickCount() - start;
    EXPECT_GT(elapsed, 100u);
    EXPECT_LT(elapsed, 2000u);
    // Any shot proves that events were served during the wait; the exact number depends on the
    // machine.
    EXPECT_GT(fired, 0);
}

TEST(PageLoopTest, StopAllWakesAWaitAndSetsTheLoopsFlag)
{
    TPage page;
    bool stop = false;
    TPageLoop loop(&page, stop);
    EXPECT_EQ(PageLoops::Running(), 1);
    // Fires from within the wait below, which must then return long before its 10000 ms.
    QTimer::singleShot(20, [] { PageLoops::StopAll(); });
    const uint32_t start = GetTickCount();
    loop.Wait(10000);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_TRUE(stop);
    EXPECT_TRUE(loop.Stopped());
}

TEST(PageLoopTest, IdleCallRunsOnceTheLastNestedLoopHasReturned)
{
    TPage page;
    int idle = 0;
    {
        bool outerStop = false;
        TPageLoop outer(&page, outerStop);
        {
            bool innerStop = false;
            TPageLoop inner(&page, innerStop);
            EXPECT_EQ(PageLoops::Running(), 2);
            PageLoops::WhenIdle([&] { ++idle; });
            PageLoops::StopAll();
            EXPECT_TRUE(outerStop);
            EXPECT_TRUE(innerStop);
        }
        // Gives a callback queued too early its chance to run; the outer loop still exists, so
        // none may.
        QCoreApplication::processEvents();
        EXPECT_EQ(idle, 0);
    }
    EXPECT_EQ(PageLoops::Running(), 0);
    // The callback may arrive through the event loop, hence the polling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle == 1; }, 2000));
}

TEST(PageLoopTest, StepCheckAbortsOnTheFlagThenOnTheCode)
{
    TPage page;
    bool stop = false;
    TPageLoop loop(&page, stop);
    EXPECT_NO_THROW(loop.Check2(0));
    try {
        loop.Check2(5);
        FAIL() << "no abort";
    } catch (const ELoopAbort &) {
        FAIL() << "a failed code keeps the plain silent abort";
    } catch (const EAbort &e) {
        EXPECT_EQ(e.Message(), "Operation aborted");
    }
    // A stop pressed while events are processed counts at once.
    QTimer::singleShot(0, [&] { stop = true; });
    try {
        // Code 0 passed above, so only the flag can abort here, and the timer can set it only if
        // Check2 processes events before reading it.
        loop.Check2(0);
        FAIL() << "no abort";
    } catch (const ELoopAbort &e) {
        EXPECT_EQ(e.Message(), "<Прервано пользователем>");
    }
    EXPECT_EQ(ELoopAbort::Failed(5, QStringLiteral("Нет")).Message(), "<Прервано в результате ошибки: 5 Нет>");
}

TEST(PageLoopTest, PauseLimitShortensWaits)
{
    SetPauseLimit(0);
    const uint32_t start = GetTickCount();
    PageWait(10000);
    // The limit outlasts the wait, so it is replaced before the check; a zero left behind would
    // cut short the waits of later tests.
    SetPauseLimit(-1);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

} // namespace
