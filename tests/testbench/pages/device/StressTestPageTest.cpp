/*
 * Clicks through the stress test page and checks which device operations a pass issues, how
 * failures are counted and what ends a run. Pass builds the expected operation list, which the
 * tests compare with the log of a scripted device; the paper and shutdown tests use the emulated
 * register instead. The page works through its passes on a worker, so a test first waits with
 * WaitIdle and only then compares logs and labels. Where timing matters, a gate inside a scripted
 * call or a polled wait fixes the moment of the stop.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>

#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/WorkerGate.h"
#include "testbench/pages/device/fmuTest.h"
#include "testbench/program/PageTable.h"

namespace {

class StressTestPageTest : public PageTest
{
protected:
    // Expected operations of one pass, without the closing Disconnect, which comes once per run.
    // Pass(10, true, true) gives 20 print entries, 2 for the cut, 16 register reads, OpenCheck and
    // CancelCheck: 40 in all.
    static QStringList Pass(int lines, bool registers, bool cancel)
    {
        QStringList ops;
        for (int i = 0; i < lines; ++i)
            ops << "PrintString" << "WaitForPrinting";
        ops << "CutCheck" << "WaitForPrinting";
        if (registers)
            for (int r = 0; r < 16; ++r)
                ops << "GetCashReg";
        // Not conditional: a pass cut short by a stop still opens the receipt, and only the cancel
        // is left out.
        ops << "OpenCheck";
        if (cancel)
            ops << "CancelCheck";
        return ops;
    }
};

TEST_F(StressTestPageTest, OnePassWithoutFailures)
{
    auto device = UseScriptedDevice();
    TfmTest page;
    page.edtCount->setText("1");
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(device->Operations(), Pass(10, true, true) << "Disconnect");
    QList<int> registers;
    // Starts at -1 so that a run without OpenCheck cannot pass for one with CheckType 0.
    int openType = -1;
    for (const ScriptedCall &call : device->Calls()) {
        if (call.op == KelvoOp::GetCashReg)
            registers << call.state.RegisterNumber;
        if (call.op == KelvoOp::OpenCheck)
            openType = call.state.CheckType;
        if (call.op == KelvoOp::PrintString) {
            const QString text = call.state.StringForPrinting;
            EXPECT_LT(text.size(), 40);
            // The bounds are UTF-16 code units, so Cyrillic letters, which start at 0x400, would
            // fail here.
            for (const QChar c : text)
                EXPECT_TRUE(c.unicode() >= 0xC0 && c.unicode() <= 0xD3) << int(c.unicode());
        }
        if (call.op == KelvoOp::CutCheck) {
            EXPECT_TRUE(call.state.CutType);
        }
    }
    QList<int> expected;
    // 193 to 208 inclusive is 16 numbers, matching the 16 GetCashReg entries in Pass; the
    // comparison also fixes their order.
    for (int r = 193; r <= 208; ++r)
        expected << r;
    EXPECT_EQ(registers, expected);
    EXPECT_EQ(openType, 0);
    EXPECT_EQ(page.lblRepCount->text(), "1");
    EXPECT_EQ(page.lblErrorCount->text(), "0");
    EXPECT_EQ(page.lblError->text(), "");
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
}

// A stop while printing still cuts, skips the registers, opens a receipt
// and ends with it open.
TEST_F(StressTestPageTest, StopDuringPrintingLeavesTheReceiptOpen)
{
    auto device = UseScriptedDevice();
    // The gate and the counter are captured by reference and declared before the page, so the page
    // is destroyed first even when an ASSERT returns early.
    WorkerGate gate;
    std::atomic<int> prints{0};
    // The third print holds the worker at the gate until gate.Open, so the click on stop lands
    // while that print is still under way.
    device->OnCall(KelvoOp::PrintString, [&](KelvoState &) {
        if (++prints == 3)
            gate.Pass();
        return 0;
    });
    TfmTest page;
    page.edtCount->setText("5");
    Click(page.btnStart);
    ASSERT_TRUE(gate.WaitArrival());
    Click(page.btnStop);
    gate.Open();
    ASSERT_TRUE(WaitIdle(page));
    // The third print still gets its WaitForPrinting. Four more passes were due, so a single pass
    // in the log shows that the stop ended the run.
    EXPECT_EQ(device->Operations(), Pass(3, false, false) << "Disconnect");
}

// Out of paper with stop on error: the first print fails and ends the test.
TEST_F(StressTestPageTest, PaperOutStopsAtTheFirstPrint)
{
    Register()->SetPaperOut(true);
    TfmTest page;
    page.chkStopOnError->click();
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    // Already 1 although the pass failed at its first print: the label counts passes begun, not
    // passes completed.
    EXPECT_EQ(page.lblRepCount->text(), "1");
    EXPECT_EQ(page.lblErrorCount->text(), "1");
    EXPECT_EQ(page.lblError->text(), "Ошибка: 107, Нет чековой ленты");
    EXPECT_TRUE(Register()->PrintedTexts().isEmpty());
}

// Without stop on error a failure is counted and the pass goes on; a
// failing WaitForPrinting is neither counted nor stops.
TEST_F(StressTestPageTest, FailuresAreCountedAndWaitsAreNotExamined)
{
    auto device = UseScriptedDevice();
    // All 11 waits of the pass return 80, yet the error count below is 1, which comes from the
    // register read alone.
    device->SetDefaultResult(KelvoOp::WaitForPrinting, 80);
    // Results are used up in call order: the first read succeeds, the second gives 51, and the
    // other 14 succeed again.
    device->SetResults(KelvoOp::GetCashReg, {0, 51});
    device->SetResultText(51, "Некорректный параметр в команде");
    TfmTest page;
    page.edtCount->setText("1");
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(device->Operations(), Pass(10, true, true) << "Disconnect");
    EXPECT_EQ(page.lblErrorCount->text(), "1");
    EXPECT_EQ(page.lblError->text(), "");

    device->ClearLog();
    // The first run used up the list, so it is set again; the failing waits stay in force.
    device->SetResults(KelvoOp::GetCashReg, {0, 51});
    page.chkStopOnError->click();
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    // Pass(10, false, false) has 23 entries; the first 22 end with the wait after the cut and drop
    // OpenCheck. Two register reads follow, the second being the one that fails.
    QStringList expected = Pass(10, false, false).mid(0, 22);
    expected << "GetCashReg" << "GetCashReg" << "Disconnect";
    EXPECT_EQ(device->Operations(), expected);
    // Still 1, not 2: a new start counts errors from zero.
    EXPECT_EQ(page.lblErrorCount->text(), "1");
    EXPECT_EQ(page.lblError->text(), "Ошибка: 51, Некорректный параметр в команде");
}

// A count of 0 or below never equals the passes begun: the test runs until stopped.
TEST_F(StressTestPageTest, CountOfZeroOrBelowRunsUntilStopped)
{
    for (const char *count : {"0", "-1"}) {
        auto device = UseScriptedDevice();
        TfmTest page;
        page.edtCount->setText(count);
        Click(page.btnStart);
        // CancelCheck ends a full pass, so three of them mean at least three passes begun. More
        // may start before the stop takes effect, hence the lower bound on the label.
        ASSERT_TRUE(QTest::qWaitFor([&] { return device->CallCount(KelvoOp::CancelCheck) >= 3; }, 10000)) << count;
        Click(page.btnStop);
        ASSERT_TRUE(WaitIdle(page));
        EXPECT_GE(page.lblRepCount->text().toInt(), 3) << count;
    }
}

TEST_F(StressTestPageTest, CountThatIsNoNumberStartsNoWorker)
{
    auto device = UseScriptedDevice();
    TfmTest page;
    page.edtCount->setText("x");
    Click(page.btnStart);
    EXPECT_FALSE(page.Running());
    EXPECT_EQ(answers.Texts(), QStringList({"'x' is not a valid integer value"}));
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(device->Operations().isEmpty());
}

TEST_F(StressTestPageTest, StopsWhenDestroyedOrClosed)
{
    Register()->SetCommandTime(2);
    {
        auto *page = new TfmTest;
        page->edtCount->setText("0");
        page->btnStart->click();
        // Waits until a pass has begun, so the delete meets a running worker. With a count of 0
        // the run would not end by itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblRepCount->text() != "0"; }, 5000));
        delete page;
    }
    TfmMain main(PageTable());
    main.show();
    auto *page = main.Pages().PageByClass<TfmTest>();
    page->edtCount->setText("0");
    page->btnStart->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblRepCount->text() != "0"; }, 5000));
    main.close();
    EXPECT_FALSE(main.isVisible());
    // Closing the window leaves the page object alive, so it can still be asked whether its worker
    // has finished.
    EXPECT_TRUE(WaitIdle(*page));
}

} // namespace
