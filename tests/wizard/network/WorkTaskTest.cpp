/*
 * Exercises the state object a wizard task reports through, then the LAN check task that carries
 * one. The state tests call TTaskState by hand and move its tick count back instead of sleeping,
 * so percentages, remaining time and speed come from known numbers. The fixture tests run
 * TCheckLANWorkTask against the emulated register or a ScriptedDevice, then compare the final
 * text, the success flag and the device calls. Device behaviour and factories are set up before
 * the task is executed. A test that stops a task first waits for a text or flag proving that the
 * worker has reached the intended step.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "NetworkFixture.h"
#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "platform/Ticks.h"
#include "support/kelvo/ScriptedDevice.h"

namespace {

// The message of CheckStopFlag, or "" when it raises nothing.
QString StopFlagMessage(const TTaskState &state)
{
    // The stop request travels as an EAbort. Another exception type is not caught here and fails
    // the calling test.
    try {
        state.CheckStopFlag();
    } catch (const EAbort &e) {
        return e.Message();
    }
    return {};
}

QString Success(const QString &address, int port)
{
    return QStringLiteral("Связь успешно установлена: %1:%2\r\nНажмите \"Далее\"").arg(address).arg(port);
}

} // namespace

TEST(TaskStateTest, PercentsAndTimeRemain)
{
    struct Case
    {
        const char *name;
        bool start;
        int count, done;
        int percents;
        bool remainZero;
    };
    // Percents drops the fraction: 2 of 3 is 66, not 67. A count of 0 gives 0 percent instead of a
    // division by zero.
    const Case cases[] = {
        {"1 of 2", true, 2, 1, 50, false},
        {"count 0", true, 0, 0, 0, true},
        {"before progress", true, 2, 0, 0, true},
        {"2 of 3", true, 3, 2, 66, false},
        {"not running", false, 2, 1, 50, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTaskState state;
        state.Start(c.count);
        if (!c.start)
            state.Stop(QStringLiteral("x"), true); // a run that ended keeps its count
        // Steps still count after Stop, so the stopped row reaches 50 percent while its remaining
        // time is 0.
        state.StepProgress(c.done);
        // A second ago, so the estimate has something to go on.
        state.UpdateTickCount(GetTickCount() - 1000);
        EXPECT_EQ(state.Percents(), c.percents);
        if (c.remainZero)
            EXPECT_EQ(state.TimeRemain(), 0);
        else
            EXPECT_GT(state.TimeRemain(), 0);
    }
    // Half done after a second: about another second to go.
    TTaskState half;
    half.Start(2);
    half.StepProgress(1);
    half.UpdateTickCount(GetTickCount() - 1000);
    // One step took about 1000 ms and one is left, so the estimate is about 1000 ms. The 200 ms
    // tolerance absorbs the time that passes between the calls.
    EXPECT_NEAR(double(half.TimeRemain()), 1000.0, 200.0);
}

TEST(TaskStateTest, StopFlagAfterEachWayOut)
{
    // One object goes through the endings in turn, so anything a run leaves behind would show up
    // in the next.
    TTaskState state;
    state.Start(2);
    EXPECT_EQ(StopFlagMessage(state), QString());

    // The text given to Stop ends up in FailedInfo, while the exception carries its own fixed
    // message.
    state.Stop(QStringLiteral("Операция прервана"), false);
    EXPECT_EQ(StopFlagMessage(state), QStringLiteral("Операция отменена"));
    EXPECT_TRUE(state.Completed());
    EXPECT_FALSE(state.IsRunning());
    EXPECT_EQ(state.FailedInfo(), QStringLiteral("Операция прервана"));

    state.Start(2);
    // Start has to clear both the stop flag and the failure text, or the new run would abort at
    // its first check.
    EXPECT_EQ(StopFlagMessage(state), QString());
    EXPECT_EQ(state.FailedInfo(), QString());
    // Text and the exception share the short wording; FailedInfo adds that the user cancelled.
    state.UserCancel();
    EXPECT_EQ(StopFlagMessage(state), QStringLiteral("Операция отменена"));
    EXPECT_EQ(state.Text(), QStringLiteral("Операция отменена"));
    EXPECT_TRUE(state.UserCancelled());
    EXPECT_EQ(state.FailedInfo(), QStringLiteral("Операция отменена пользователем"));
    // Reset lifts the stop flag without starting a new run.
    state.Reset();
    EXPECT_EQ(StopFlagMessage(state), QString());

    state.Start(1);
    // Fail splits its report: Text gets the general word and FailedInfo the reason passed in.
    state.Fail(QStringLiteral("нет бумаги"));
    EXPECT_EQ(state.Text(), QStringLiteral("Ошибка"));
    EXPECT_EQ(state.FailedInfo(), QStringLiteral("нет бумаги"));
    EXPECT_FALSE(state.Succeeded());

    // Text and success text outlive a new start.
    state.SetSuccessText(QStringLiteral("готово"));
    state.Start(1);
    EXPECT_EQ(state.Text(), QStringLiteral("Ошибка"));
    state.Success();
    EXPECT_TRUE(state.Succeeded());
    EXPECT_EQ(state.Text(), QStringLiteral("готово"));
    EXPECT_EQ(state.FailedInfo(), QString());
}

TEST(TaskStateTest, DataSpeedAndAWrappingTickCount)
{
    TTaskState state;
    state.Start(0);
    // Under a second: no speed yet.
    state.UpdateDataSize(500);
    EXPECT_EQ(state.DataSize(), 500);
    EXPECT_EQ(state.DataSpeed(), 0);
    // 2500 ms leaves half a second of slack, so a slow run still counts 2 whole seconds.
    state.UpdateTickCount(GetTickCount() - 2500);
    state.UpdateDataSize(500);
    EXPECT_EQ(state.DataSize(), 1000);
    EXPECT_EQ(state.DataSpeed(), 500); // 1000 bytes in 2 whole seconds

    // A start just before the 32-bit count wrapped: the differences stay small.
    const uint32_t now = GetTickCount();
    state.UpdateTickCount(now - 3000u); // below 0 when now < 3000
    // Modulo 2^32 the first two terms make -1000, so the start lies 3000 ticks back. With now at
    // 1000 it is 4294965296, and 1000 minus that wraps round to 3000.
    state.UpdateTickCount(uint32_t(0xFFFFFFFFu) - 999u + now - 2000u);
    EXPECT_GE(state.TimeElapsed(), 3000u);
    EXPECT_LT(state.TimeElapsed(), 4000u);
    state.UpdateDataSize(2000);
    EXPECT_EQ(state.DataSpeed(), 1000); // 3000 bytes in 3 seconds
}

using CheckLANTaskTest = NetworkTest;

TEST_F(CheckLANTaskTest, StaticAddressConnectsAtOnce)
{
    TCheckLANWorkTask task;
    RunToEnd(task);
    EXPECT_TRUE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), Success(QStringLiteral("192.168.137.111"), 7778));
    EXPECT_EQ(task.State().ItemNumber(), 2);
    // Started goes back to false once the run has ended, whatever its result.
    EXPECT_FALSE(task.Started());
}

TEST_F(CheckLANTaskTest, ReadsAndPrivateInstanceInOrder)
{
    // The shared instance on a scripted device answering a static address.
    auto shared = std::make_shared<ScriptedDevice>();
    shared->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        // The array is indexed by field number: fields 3 to 6 give 10, 0, 3 and 2, the address
        // expected below. The port comes from table 21, and fields past 7 answer 0.
        const int values[] = {0, 1, 0, 10, 0, 3, 2, 1};
        s.ValueOfFieldInteger = s.TableNumber == 21 ? 7790 : s.FieldNumber <= 7 ? values[s.FieldNumber] : 0;
        return 0;
    });
    // The old driver goes before the factory is replaced and the new one is created after, so that
    // the shared instance sits on the scripted device.
    FreeDriver();
    SetDriverFactory([shared] { return std::make_unique<TKelvo>(shared); });
    CreateDriver();
    auto remote = std::make_shared<ScriptedDevice>();
    // A second device keeps the connection attempt out of the shared instance's log, so the two
    // call orders can be checked apart.
    SetSearchDeviceFactory([remote] { return remote; });

    TCheckLANWorkTask task;
    RunToEnd(task);
    EXPECT_EQ(task.State().Text(), Success(QStringLiteral("10.0.3.2"), 7790));
    QStringList reads;
    for (const ScriptedCall &c : shared->Calls())
        if (c.op == KelvoOp::ReadTable)
            reads << QStringLiteral("%1/%2").arg(c.state.TableNumber).arg(c.state.FieldNumber);
    // No wait for an address: field 2 is never read.
    EXPECT_EQ(reads, QStringList({"16/1", "16/3", "16/4", "16/5", "16/6", "21/4"}));
    EXPECT_EQ(shared->Operations().last(), QStringLiteral("Disconnect"));

    const QList<ScriptedCall> calls = remote->Calls();
    ASSERT_FALSE(calls.isEmpty());
    auto status = std::find_if(calls.begin(), calls.end(), [](const ScriptedCall &c) { return c.op == KelvoOp::GetECRStatus; });
    ASSERT_NE(status, calls.end());
    // The state recorded with the call shows that the connection settings were in place before the
    // status was requested. The address travels in ComputerName, with UseIPAddress off.
    EXPECT_EQ(status->state.ConnectionType, 6);
    EXPECT_FALSE(status->state.UseIPAddress);
    EXPECT_EQ(status->state.ComputerName, QStringLiteral("10.0.3.2"));
    EXPECT_EQ(status->state.TCPPort, 7790);
    EXPECT_EQ(status->state.TCPConnectionTimeout, 10000);
    EXPECT_EQ(remote->Operations().last(), QStringLiteral("Disconnect"));
}

TEST_F(CheckLANTaskTest, DhcpAddressAfterSomeReads)
{
    UseDhcp(3, {10, 0, 0, 5});
    TCheckLANWorkTask task;
    RunToEnd(task);
    EXPECT_TRUE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), Success(QStringLiteral("10.0.0.5"), 7778));
}

TEST_F(CheckLANTaskTest, FailuresEndWithTheirText)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString text;
    };
    const Case cases[] = {
        {"DHCP stuck at 3", [this] { UseDhcp(-1, {10, 0, 0, 5}, 3); },
         QStringLiteral("Не удается получить IP по DHCP 3")},
        {"no cable", [this] { Register()->SetNetworkCable(false); },
         QStringLiteral("Ошибка подключения к : 192.168.137.111:7778, Нет связи \r\nПроверьте настройки сети")},
        {"RNDIS address elsewhere",
         [] {
             Controller().IsRNDIS = true;
             Controller().IP = QStringLiteral("192.168.7.1");
             Controller().TCPPort = 7778;
         },
         QStringLiteral("Ошибка подключения к : 192.168.7.1:7778, Нет связи \r\nПроверьте настройки сети")},
    };
    // A 100 ms limit with a 1 ms period lets the DHCP row run into its timeout quickly.
    TCheckLANWorkTask::SetDhcpWaitTiming(100, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows change the register and the global Controller, so each starts from fresh ones.
        // The arrangement has to follow the reset, which would otherwise wipe it.
        ResetKelvoEnvironment();
        FreeDriver();
        CreateDriver();
        Controller() = TController();
        c.arrange();
        TCheckLANWorkTask task;
        RunToEnd(task);
        EXPECT_FALSE(task.State().Succeeded());
        EXPECT_EQ(task.State().Text(), c.text);
        // Unlike a bare Fail, which leaves a general word in Text, this task shows the full reason
        // in both places.
        EXPECT_EQ(task.State().FailedInfo(), c.text);
    }
}

TEST_F(CheckLANTaskTest, StopDuringTheDhcpWaitEndsWithinAPeriod)
{
    // The timing is static and another test may have shortened it. With the regular limit, it is
    // the stop that ends the wait and not a timeout.
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, TCheckLANWorkTask::DhcpWaitPeriodMs);
    UseDhcp(-1, {10, 0, 0, 5});
    TCheckLANWorkTask task;
    bool completed = false;
    task.SetOnCompleted([&](TWorkThread *) { completed = true; });
    task.Execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.State().Text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
    QElapsedTimer timer;
    timer.start();
    task.Stop();
    // One 50 ms period and one table read, with room for a loaded machine.
    EXPECT_LT(timer.elapsed(), 1000);
    // The final state can be read as soon as Stop returns; the completion handler still needs the
    // event loop, hence the wait further down.
    EXPECT_EQ(task.State().Text(), QStringLiteral("Операция отменена"));
    EXPECT_FALSE(task.State().Succeeded());
    EXPECT_TRUE(task.State().UserCancelled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));
    EXPECT_FALSE(task.Started());
    // A stop once it has ended does nothing.
    task.Stop();
    EXPECT_EQ(task.State().Text(), QStringLiteral("Операция отменена"));
}

TEST_F(CheckLANTaskTest, StopDuringTheConnectionLetsItSucceed)
{
    TCheckLANWorkTask task;
    // Written inside the device callback on the worker's side and read by the test thread, hence
    // atomic.
    std::atomic<bool> connecting{false};
    auto remote = std::make_shared<ScriptedDevice>();
    remote->OnCall(KelvoOp::GetECRStatus, [&](KelvoState &) {
        // The flag lets the test call Stop, Stop changes the text, and the changed text releases
        // this loop. The 5 second cap keeps a missed stop from hanging the test.
        connecting = true;
        // The connection step goes on until the stop has had its say.
        QElapsedTimer t;
        t.start();
        while (task.State().Text() != QStringLiteral("Операция отменяется...") && t.elapsed() < 5000)
            QThread::msleep(1);
        return 0;
    });
    SetSearchDeviceFactory([remote] { return remote; });
    bool completed = false;
    task.SetOnCompleted([&](TWorkThread *) { completed = true; });
    task.Execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.load(); }, 5000));
    task.Stop();
    // A connection that completes after the stop request still counts as a success.
    EXPECT_TRUE(task.State().Succeeded());
    EXPECT_EQ(task.State().Text(), Success(QStringLiteral("192.168.137.111"), 7778));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));
}

TEST_F(CheckLANTaskTest, RunsAgainAfterItEnded)
{
    TCheckLANWorkTask task;
    Register()->SetNetworkCable(false);
    RunToEnd(task);
    EXPECT_FALSE(task.State().Succeeded());
    Register()->SetNetworkCable(true);
    // The same object runs again, so the failure of the first run must not stick to the second.
    RunToEnd(task);
    EXPECT_TRUE(task.State().Succeeded());
}

TEST_F(CheckLANTaskTest, FreedWhileWaitingEndsCleanly)
{
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    UseDhcp(-1, {10, 0, 0, 5});
    // Declared outside the inner block because the handler refers to it and a late call could come
    // after the task is destroyed.
    bool completed = false;
    {
        TCheckLANWorkTask task;
        task.SetOnCompleted([&](TWorkThread *) { completed = true; });
        task.Execute();
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.State().Text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
        task.Stop();
    }
    // The completion of a task that is gone is dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
}
