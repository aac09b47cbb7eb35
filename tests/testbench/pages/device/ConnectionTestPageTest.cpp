#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

#include "platform/Ticks.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/WorkerGate.h"
#include "testbench/pages/device/fmuConnectionTest.h"
#include "testbench/pages/device/fmuPrintServer.h"
#include "testbench/program/PageTable.h"

namespace {

class ConnectionTestPageTest : public PageTest
{
protected:
    void TearDown() override
    {
        ReleaseTickCount();
        PageTest::TearDown();
    }
};

// Against the emulated register: requests are counted while the test runs;
// the stop disconnects and gives the buttons and boxes back, and the labels
// keep what the last timer tick showed.
TEST_F(ConnectionTestPageTest, RunsUntilStoppedAndKeepsTheLastTick)
{
    TfmConnectionTest page;
    Click(page.btnStart);
    EXPECT_FALSE(page.btnStart->isEnabled());
    EXPECT_TRUE(page.btnStop->isEnabled());
    EXPECT_FALSE(page.chkCheckFM->isEnabled());
    EXPECT_FALSE(page.chbStopOnError->isEnabled());
    EXPECT_TRUE(page.chkUseShortStatus->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.RepCount() >= 20 && page.lblRepCount->text() != "0"; }, 10000));
    Click(page.btnStop);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_FALSE(page.Timer->isActive());
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.chkCheckFM->isEnabled());
    EXPECT_TRUE(page.chbStopOnError->isEnabled());
    EXPECT_EQ(page.ErrCount(), 0);
    EXPECT_EQ(page.lblErrCount->text(), "0");
    EXPECT_EQ(page.lblErrRate->text(), "0,00");
    EXPECT_GT(page.lblRepCount->text().toInt(), 0);
    EXPECT_LE(page.lblRepCount->text().toInt(), page.RepCount());
}

// The completion does not refresh the labels: a failure counted after the
// last tick does not show.
TEST_F(ConnectionTestPageTest, CompletionLeavesTheLabelsAsTheLastTickShowedThem)
{
    auto device = UseScriptedDevice();
    WorkerGate gate;
    std::atomic<int> calls{0};
    device->OnCall(KelvoOp::GetDeviceMetrics, [&](KelvoState &) {
        if (++calls == 2) {
            gate.Pass();
            return 1;
        }
        return 0;
    });
    TfmConnectionTest page;
    Click(page.btnStart);
    ASSERT_TRUE(gate.WaitArrival());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.lblRepCount->text() == "2"; }, 5000));
    page.Timer->stop(); // no tick after this one
    Click(page.btnStop);
    gate.Open();
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(page.ErrCount(), 1);
    EXPECT_EQ(page.lblErrCount->text(), "0");
    EXPECT_EQ(device->Operations(), QStringList({"GetDeviceMetrics", "GetDeviceMetrics", "Disconnect"}));
}

// The request of each pass follows the boxes as they are then; StatusCommand
// keeps the value written at the start.
TEST_F(ConnectionTestPageTest, ShortRequestBoxSwitchesTheRequestFromTheNextPass)
{
    auto device = UseScriptedDevice();
    WorkerGate gate;
    std::atomic<int> calls{0};
    device->OnCall(KelvoOp::GetDeviceMetrics, [&](KelvoState &) {
        if (++calls == 2)
            gate.Pass();
        return 0;
    });
    TfmConnectionTest page;
    Click(page.btnStart);
    ASSERT_TRUE(gate.WaitArrival());
    page.chkUseShortStatus->click();
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->CallCount(KelvoOp::GetShortECRStatus) >= 2; }, 5000));
    Click(page.btnStop);
    ASSERT_TRUE(WaitIdle(page));

    QStringList ops = device->Operations();
    ASSERT_GE(ops.size(), 5);
    EXPECT_EQ(ops.mid(0, 3), QStringList({"GetDeviceMetrics", "GetDeviceMetrics", "GetShortECRStatus"}));
    EXPECT_EQ(ops.last(), "Disconnect");
    EXPECT_EQ(ops.count("GetDeviceMetrics"), 2);
    EXPECT_EQ(ops.count("FNGetStatus"), 0);
    for (const ScriptedCall &call : device->Calls()) {
        EXPECT_EQ(call.state.StatusCommand, 2) << KelvoOpName(call.op);
        EXPECT_FALSE(call.state.CheckFMConnection);
    }
}

TEST_F(ConnectionTestPageTest, FiscalStorageBoxSendsItsStatusRequest)
{
    auto device = UseScriptedDevice();
    TfmConnectionTest page;
    page.chkCheckFM->click();
    page.chkUseShortStatus->click();
    Click(page.btnStart);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.RepCount() >= 3; }, 5000));
    Click(page.btnStop);
    ASSERT_TRUE(WaitIdle(page));
    const QList<ScriptedCall> calls = device->Calls();
    ASSERT_GE(calls.size(), 4);
    EXPECT_TRUE(calls.first().state.CheckFMConnection);
    EXPECT_EQ(calls.first().state.StatusCommand, 1);
    QStringList ops = device->Operations();
    ops.removeAll("FNGetStatus");
    EXPECT_EQ(ops, QStringList({"Disconnect"}));
}

// With the tick count held, failures within the start's own millisecond are
// only counted; the first failure after it ends the test.
TEST_F(ConnectionTestPageTest, StopOnErrorWaitsForTheFirstMillisecond)
{
    auto device = UseScriptedDevice();
    HoldTickCount(5000);
    std::atomic<int> calls{0};
    device->OnCall(KelvoOp::GetDeviceMetrics, [&](KelvoState &) {
        if (++calls == 4)
            HoldTickCount(5001);
        return 1;
    });
    TfmConnectionTest page;
    page.chbStopOnError->click();
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(page.RepCount(), 4);
    EXPECT_EQ(page.ErrCount(), 4);
    page.UpdateInfo();
    EXPECT_EQ(page.lblTxSpeed->text(), "4000");
    EXPECT_EQ(page.lblErrRate->text(), "100,00");
    EXPECT_EQ(page.lblCommandTime->text(), "0");
    EXPECT_EQ(device->Operations().last(), "Disconnect");
}

// Before the first request is counted the average per request shows 0.
TEST_F(ConnectionTestPageTest, AverageIsZeroBeforeAnyRequest)
{
    TfmConnectionTest page;
    page.UpdateInfo();
    EXPECT_EQ(page.lblCommandTime->text(), "0");
    EXPECT_EQ(page.lblErrRate->text(), "0,00");
}

// The print timing: up to 100 lines, the first failure ends them; the cut
// and the time come in every case.
TEST_F(ConnectionTestPageTest, PrintTimingCutsAndShowsTheTime)
{
    const struct
    {
        QList<int> printResults;
        int prints;
    } cases[] = {{{}, 100}, {{1}, 1}, {QList<int>(49, 0) << 80, 50}};
    for (const auto &c : cases) {
        auto device = UseScriptedDevice();
        device->SetResults(KelvoOp::PrintString, c.printResults);
        HoldTickCount(777);
        TfmConnectionTest page;
        Click(page.btnTestConnect);
        EXPECT_EQ(device->CallCount(KelvoOp::PrintString), c.prints);
        const QStringList ops = device->Operations();
        EXPECT_EQ(ops.last(), "CutCheck");
        EXPECT_TRUE(device->Calls().last().state.CutType);
        EXPECT_EQ(device->Calls().first().state.StringForPrinting, "Строка для печати");
        EXPECT_EQ(page.edtTime->text(), "0");
        ReleaseTickCount();
    }
}

// The worker re-takes the driver after every request; a page action waiting
// for it goes first, so the print timing runs beside a test in progress.
TEST_F(ConnectionTestPageTest, PrintTimingDuringARunIsNotHeldBack)
{
    TfmConnectionTest page;
    Click(page.btnStart);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.RepCount() >= 20; }, 10000));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        const int before = page.RepCount();
        Click(page.btnTestConnect);
        ASSERT_FALSE(page.edtTime->text().isEmpty());
        // The worker goes on between the actions.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.RepCount() > before; }, 10000));
    }
    EXPECT_LT(timer.elapsed(), 10000);
    Click(page.btnStop);
    ASSERT_TRUE(WaitIdle(page));
}

// Freeing the shared driver during a run: the worker ends on its own
// instance, and the next action creates a new one.
TEST_F(ConnectionTestPageTest, DeletingTheDriverLeavesTheWorkerItsInstance)
{
    TfmMain main(PageTable());
    main.show();
    auto *page = main.Pages().PageByClass<TfmConnectionTest>();
    auto *server = main.Pages().PageByClass<TfmPrintServer>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(server, nullptr);
    std::weak_ptr<TDriver> before = DriverPtr();
    page->btnStart->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RepCount() >= 5; }, 5000));
    server->btnDeleteDriver->click();
    const int afterDelete = page->RepCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RepCount() >= afterDelete + 5; }, 5000));
    EXPECT_FALSE(before.expired());
    page->btnStop->click();
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_TRUE(before.expired());
    EXPECT_NE(DriverPtr().get(), nullptr);
}

// Destroying the page or closing the main window during a run stops the
// worker; nothing waits on the window thread.
TEST_F(ConnectionTestPageTest, StopsWhenDestroyedOrClosed)
{
    Register()->SetCommandTime(2);
    {
        auto *page = new TfmConnectionTest;
        page->btnStart->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->RepCount() >= 3; }, 5000));
        delete page;
    }
    TfmMain main(PageTable());
    main.show();
    auto *page = main.Pages().PageByClass<TfmConnectionTest>();
    page->btnStart->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RepCount() >= 3; }, 5000));
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(WaitIdle(*page));
}

} // namespace
