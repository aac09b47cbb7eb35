/*
 * Exercises the page's three long-running jobs: the lock test, the font test and the speed test.
 * The click that starts a job returns only when the job has ended, so a test that wants to
 * interrupt one has to act from inside it, through a scripted device callback or a timer. The
 * scripted device records calls and hands out chosen results, while the emulated register shows
 * what ends up printed. The fixture also counts page notifications, which tells jobs that run as a
 * page action from those that do not.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#include "testbench/frame/PageLoop.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintTest.h"
#include "testbench/program/PageTable.h"

namespace {

class PrintTestPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        SetPauseLimit(1); // the lock test's waits, cut short
        // A page action raises two notifications, so the count tells how many actions ran. The
        // lock test is expected to raise none.
        PageNotifier().OnChange = [this](QObject *, TChangeType) { ++FNotified; };
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        PageNotifier().OnChange = nullptr;
        // Replaces the limit of 1 so that it does not carry over into later tests.
        SetPauseLimit(-1);
        PageTest::TearDown();
    }

    // Runs the lock test until stop() says so; stop runs at each LockPort.
    void RunLockTest(ScriptedDevice &device, std::function<bool(int)> stop, int lockResult = 0)
    {
        // The call count passed to stop already includes the current LockPort, so a condition of 5
        // ends the test after exactly five cycles. The click only asks for the stop: the handler
        // still returns lockResult and the running cycle goes on to its end.
        device.OnCall(KelvoOp::LockPort, [this, stop, lockResult, &device](KelvoState &) {
            if (stop(device.CallCount(KelvoOp::LockPort)))
                Click(page.btnStopPrintWithLock);
            return lockResult;
        });
        Click(page.btnStartPrintWithLock);
    }

    // Collects the PrintString texts in call order. Separator lines are included, failed prints
    // too, since a call is recorded whatever its result.
    QStringList Printed(const ScriptedDevice &device) const
    {
        QStringList texts;
        for (const ScriptedCall &c : device.Calls())
            if (c.op == KelvoOp::PrintString)
                texts.append(c.state.StringForPrinting);
        return texts;
    }

    TfmPrintTest page;
    int FNotified = 0;
};

TEST_F(PrintTestPageTest, RefusedLocksCountCyclesWithoutErrorsOrPrints)
{
    auto device = UseScriptedDevice();
    RunLockTest(*device, [](int calls) { return calls == 5; }, -18);
    EXPECT_EQ(device->CallCount(KelvoOp::LockPort), 5);
    EXPECT_EQ(device->CallCount(KelvoOp::PrintString), 0);
    EXPECT_EQ(device->CallCount(KelvoOp::UnlockPort), 0);
    // The port is disconnected at the end even though no lock was ever obtained and so no
    // UnlockPort was sent.
    EXPECT_EQ(device->Operations().last(), "Disconnect");
    EXPECT_EQ(page.lblRepCount->text(), "5");
    EXPECT_EQ(page.lblErrCount->text(), "0");
    EXPECT_EQ(page.lblErrRate->text(), "0,00");
    EXPECT_EQ(FNotified, 0); // the result panel is left alone
    EXPECT_TRUE(page.btnStartPrintWithLock->isEnabled());
    EXPECT_FALSE(page.btnStopPrintWithLock->isEnabled());
}

TEST_F(PrintTestPageTest, LockThatRaisesPrintsNothing)
{
    auto device = UseScriptedDevice();
    // The init-capture binds the name device to the object itself, so the lambda holds a reference
    // and not the outer smart handle. The throw follows the click, so the third cycle both
    // requests the stop and fails.
    device->OnCall(KelvoOp::LockPort, [this, &device = *device](KelvoState &) -> int {
        if (device.CallCount(KelvoOp::LockPort) == 3)
            Click(page.btnStopPrintWithLock);
        throw std::runtime_error("lock failed");
    });
    Click(page.btnStartPrintWithLock);
    // A lock that throws is handled like a refused one: the loop carries on to the next cycle,
    // prints nothing, unlocks nothing, counts no error and shows no message box.
    EXPECT_EQ(device->Operations(), QStringList({"LockPort", "LockPort", "LockPort", "Disconnect"}));
    EXPECT_EQ(page.lblErrCount->text(), "0");
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(PrintTestPageTest, StopOnErrorEndsAfterTheFirstFailingCycle)
{
    auto device = UseScriptedDevice();
    page.chbStopOnError->setChecked(true);
    // Cycle 1 prints its 11 lines; cycle 2 fails at its fifth line.
    device->SetResults(KelvoOp::PrintString, QList<int>(11, 0) + QList<int>{0, 0, 0, 0, 80});
    // This condition never asks for a stop, so the run can end only through the stop-on-error box.
    RunLockTest(*device, [](int) { return false; });
    const QStringList printed = Printed(*device);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // 16 is the 11 prints of cycle 1 plus 5 of cycle 2. Index 0 is the dashed separator and 1 to
    // 10 are the numbered lines; index 11 is the second separator, so the fifth print of cycle 2,
    // at index 15, is the line numbered 4.
    ASSERT_EQ(printed.size(), 16);
    EXPECT_EQ(printed[0], QString(31, QLatin1Char('-')));
    EXPECT_EQ(printed[1], "1: Строка для печати(ID:" + pid + ")");
    EXPECT_EQ(printed[10], "10: Строка для печати(ID:" + pid + ")");
    EXPECT_EQ(printed[15], "4: Строка для печати(ID:" + pid + ")");
    // The failing line cuts the printing short but not the cycle: it still waits, feeds, cuts and
    // unlocks before the port is disconnected.
    EXPECT_EQ(device->Operations().mid(device->Operations().size() - 6),
              QStringList({"PrintString", "WaitForPrinting", "FeedDocument", "CutCheck", "UnlockPort", "Disconnect"}));
    const QList<ScriptedCall> calls = device->Calls();
    const auto feed = std::find_if(calls.begin(), calls.end(), [](const ScriptedCall &c) { return c.op == KelvoOp::FeedDocument; });
    ASSERT_NE(feed, calls.end());
    // The cut type has to be set by the time the document is fed, not just before the CutCheck
    // that follows.
    EXPECT_TRUE(feed->state.CutType);
    EXPECT_EQ(device->CallCount(KelvoOp::LockPort), 2);
    EXPECT_EQ(page.lblRepCount->text(), "2");
    EXPECT_EQ(page.lblErrCount->text(), "1");
    // One failed cycle out of two gives 50 percent, written with a decimal comma.
    EXPECT_EQ(page.lblErrRate->text(), "50,00");
    EXPECT_EQ(FNotified, 0);
}

// A second driver instance holds the emulated port: the page's locks are
// refused and nothing is printed.
TEST_F(PrintTestPageTest, PortHeldByAnotherInstanceRefusesTheLocks)
{
    TKelvo other;
    ASSERT_EQ(other.LockPort(), 0);
    // The emulated register offers no per-call hook here, so a timer presses Stop. It can fire
    // only because the lock test processes events while it runs.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page.lblRepCount->text().toInt() >= 3)
            Click(page.btnStopPrintWithLock);
    });
    stopper.start(1);
    Click(page.btnStartPrintWithLock);
    EXPECT_GE(page.lblRepCount->text().toInt(), 3);
    EXPECT_EQ(page.lblErrCount->text(), "0");
    EXPECT_EQ(Register()->PrintedTexts(), QStringList());
    EXPECT_EQ(other.UnlockPort(), 0);

    // Free now: the page's cycle locks, prints its block and unlocks.
    QObject::disconnect(&stopper, nullptr, nullptr, nullptr);
    // The timer keeps running and only its handler is exchanged. The first one had to go because
    // it stops on the cycle count, whether or not anything has been printed.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!Register()->PrintedTexts().isEmpty())
            Click(page.btnStopPrintWithLock);
    });
    Click(page.btnStartPrintWithLock);
    // mid() yields 11 entries only if at least 11 were printed, so this shows that a whole block
    // came out although Stop was pressed as soon as some text had appeared.
    EXPECT_EQ(Register()->PrintedTexts().mid(0, 11).size(), 11);
    EXPECT_EQ(other.LockPort(), 0); // the page let go of its lock
}

TEST_F(PrintTestPageTest, FontTestPrintsEachFontsCaptionAndSample)
{
    Register()->SetFont(4, 0, 24); // no width: 40 digits
    Click(page.btnFonts);
    // 110 digits, more than the widest sample of 72, so left() below cuts a full-length sample for
    // every font.
    const QString digits = QStringLiteral("0123456789").repeated(11);
    const int widths[] = {48, 57, 24, 40, 72, 48, 72};
    QStringList expected;
    for (int n = 1; n <= 7; ++n)
        expected << QStringLiteral("Шрифт %1").arg(n) << digits.left(widths[n - 1]);
    EXPECT_EQ(Register()->PrintedTexts(), expected);
    // Each font takes two lines, a caption and a sample, so index 7 is the sample of font 4: (4 -
    // 1) * 2 + 1.
    EXPECT_EQ(Register()->PrintedLines()[7].font, 4);
    EXPECT_EQ(Register()->PrintedLines()[7].flags, unsigned(pfReceipt));
}

TEST_F(PrintTestPageTest, FontTestEndsAtTheFirstFailure)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::GetFontMetrics, [](KelvoState &s) {
        s.FontCount = 3;
        s.CharWidth = 10;
        s.PrintWidth = 50;
        return 0;
    });
    // The three successes are both lines of font 1 and the caption of font 2. The sample of font 2
    // then fails with 51, and font 3 is never reached.
    device->SetResults(KelvoOp::PrintStringWithFont, {0, 0, 0, 51});
    Click(page.btnFonts);
    EXPECT_EQ(device->CallCount(KelvoOp::PrintStringWithFont), 4);
    EXPECT_EQ(device->Calls()[4].state.StringForPrinting, "01234"); // 50 / 10 characters
    EXPECT_EQ(int(Driver().ResultCode), 51);
}

TEST_F(PrintTestPageTest, SpeedTestPrintsNumberedLines)
{
    // A count of zero prints nothing and leaves the speed label empty, yet the click still runs as
    // a page action and adds its two notifications to the total checked below.
    page.sePrintCount->setValue(0);
    Click(page.btnStartSpeedPrintTest);
    EXPECT_EQ(Register()->PrintedTexts(), QStringList());
    EXPECT_EQ(page.lblSpeedPrinting->text(), "");

    page.sePrintCount->setValue(3);
    Click(page.btnStartSpeedPrintTest);
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({"Строка  1", "Строка  2", "Строка  3"}));
    EXPECT_TRUE(QRegularExpression("^\\d+,\\d{3}$").match(page.lblSpeedPrinting->text()).hasMatch())
        << page.lblSpeedPrinting->text().toStdString();
    EXPECT_FALSE(page.btnStopSpeedPrintTest->isEnabled());
    EXPECT_EQ(FNotified, 4); // two page actions
}

TEST_F(PrintTestPageTest, SpeedTestStopsAtTheFlagAndAtAFailure)
{
    auto device = UseScriptedDevice();
    page.sePrintCount->setValue(100);
    device->OnCall(KelvoOp::PrintString, [this](KelvoState &s) {
        if (s.StringForPrinting.endsWith(" 2"))
            Click(page.btnStopSpeedPrintTest);
        return 0;
    });
    Click(page.btnStartSpeedPrintTest);
    EXPECT_EQ(device->CallCount(KelvoOp::PrintString), 2);
    device->OnCall(KelvoOp::PrintString, nullptr);
    device->ClearLog();
    device->SetResults(KelvoOp::PrintString, {0, 80});
    Click(page.btnStartSpeedPrintTest);
    EXPECT_EQ(device->CallCount(KelvoOp::PrintString), 2);
    EXPECT_EQ(int(Driver().ResultCode), 80);
}

// Closing the main window ends the lock test and the speed test; the window
// closes once each has returned.
TEST_F(PrintTestPageTest, ClosingTheMainWindowEndsBothLoopTests)
{
    auto device = UseScriptedDevice();
    TfmMain main(PageTable());
    // The global points at a local window, so it is reset before main goes out of scope. The page
    // under test here belongs to this window and is not the fixture's own page.
    fmMain = &main;
    auto *tests = main.Pages().PageByClass<TfmPrintTest>();
    ASSERT_NE(tests, nullptr);
    for (const bool lockTest : {true, false}) {
        main.show();
        bool closedDuringTest = false;
        // Exits the program from inside a device call. The flag turns true only if the window is
        // still visible right after the exit was triggered, which means that the close was put off
        // until the loop returns. Once set, it also keeps the exit from being triggered again.
        auto close = [&](KelvoState &) {
            if (!closedDuringTest && main.isVisible()) {
                main.miExit->trigger();
                closedDuringTest = main.isVisible();
            }
            return 0;
        };
        device->OnCall(KelvoOp::LockPort, close);
        // Both operations get the handler because the speed test is entered through PrintString,
        // while the lock test starts with LockPort.
        device->OnCall(KelvoOp::PrintString, close);
        // Far more lines than the limit of 20 checked below, so the speed test can meet that limit
        // only by being ended early.
        tests->sePrintCount->setValue(100000);
        (lockTest ? tests->btnStartPrintWithLock : tests->btnStartSpeedPrintTest)->click();
        EXPECT_TRUE(closedDuringTest) << lockTest;
        // The window closes from the event loop after the click has returned, so the test has to
        // process events until it is hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000)) << lockTest;
        EXPECT_EQ(PageLoops::Running(), 0);
        EXPECT_LT(device->CallCount(KelvoOp::PrintString), 20);
        // The print limit applies to each pass, so the calls of the lock test must not be counted
        // against the speed test.
        device->ClearLog();
    }
    fmMain = nullptr;
}

} // namespace
