// Lock timeouts of shared ports against the pty device emulator: forgotten
// locks are released, an open receipt is cancelled first when so set.
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/ports/ComPort.h"
#include "server/ports/PosixSerial.h"
#include "server/ports/PrinterPorts.h"
#include "server/ports/ServerSettings.h"
#include "server/ports/untTimer.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

constexpr int Com = 201;

// The device's status answer: command, error, then its data with the mode
// byte where the device puts it.
QByteArray StatusAnswer(uint8_t mode)
{
    QByteArray a(2 + 48, '\0');
    a[0] = char(0x11);
    a[2 + TPrinterPort::DeviceModeOffset] = char(mode);
    return a;
}

class LockTimeoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = ServerSettings;
        ServerSettings.SetDefaults();
        ServerSettings.AutoPortClose = true;
        ServerSettings.CloseTimeout = 150;
        ASSERT_TRUE(emu.Start());
        TComPort::SetDevicePath(Com, emu.SlavePath());
    }
    void TearDown() override
    {
        TComPort::SetDevicePath(Com, QString());
        ServerSettings = saved;
    }

    // Opens the line for a client as the automation object does.
    static void Open(TPrinterPort *port, int client)
    {
        port->Lock();
        port->SetTimeout(50);
        port->SetBaudRate(6);
        port->OpenPort(client);
        port->Unlock();
    }
    static void Send(TPrinterPort *port, const QByteArray &cmd)
    {
        port->Lock();
        port->SendData(1000, cmd);
        port->Unlock();
    }
    static TLockerRec Client(int id) { return {id, uint32_t(1000 + id), "app", "COMP"}; }

    // Waits on the window thread, so the lock timers can fire.
    static bool WaitUnlocked(TPrinterPort *port, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return !port->Locked(); }, ms);
    }

    // Lets several intervals pass without sleeping a fixed time: a timer of
    // the same interval fires n times.
    static void LetIntervalsPass(int n)
    {
        std::atomic<int> fired{0};
        TTimer ref;
        ref.SetInterval(uint32_t(ServerSettings.CloseTimeout.load()));
        ref.SetOnTimer([&](TTimer *) { ++fired; });
        ref.SetEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= n; }, 10000));
    }

    TServerSettings saved;
    TPtyDeviceEmulator emu{TPtyDeviceEmulator::Protocol1};
};

} // namespace

TEST_F(LockTimeoutTest, ForgottenLockIsReleasedAfterTheTimeout)
{
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(port->LockPort(Client(1)));
    ASSERT_TRUE(WaitUnlocked(port));
    EXPECT_GE(t.elapsed(), 150 - 1);
    // The holder's details stay for the main window.
    EXPECT_EQ(port->AppPID(), 1001u);
}

TEST_F(LockTimeoutTest, WithoutAutoPortCloseLocksStay)
{
    ServerSettings.AutoPortClose = false;
    ServerSettings.AutoRecCancel = true; // alone it does nothing
    emu.SetAnswer(0x11, StatusAnswer(8));
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    port->OpenCheck(30);
    ASSERT_TRUE(port->LockPort(Client(1)));
    LetIntervalsPass(3);
    EXPECT_TRUE(port->Locked());
    EXPECT_TRUE(port->CheckOpened());
    EXPECT_TRUE(emu.Commands().isEmpty());
}

TEST_F(LockTimeoutTest, ExchangesOfAnyClientKeepTheLock)
{
    TPrinterPortLink holder(Com, 0), other(Com, 0);
    TPrinterPort *port = holder.Port();
    Open(port, 1);
    ASSERT_TRUE(port->LockPort(Client(1)));

    // Another client talks to the device for several timeouts.
    std::atomic<bool> stop{false}, releasedWhileBusy{false};
    std::thread client([&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 600) {
            Send(other.Port(), QByteArray::fromHex("fc"));
            if (!port->Locked())
                releasedWhileBusy = true;
        }
        stop = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop.load(); }, 10000));
    client.join();
    EXPECT_FALSE(releasedWhileBusy);
    EXPECT_TRUE(WaitUnlocked(port));
}

TEST_F(LockTimeoutTest, RenewedLockRestartsTheTimeout)
{
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    ASSERT_TRUE(port->LockPort(Client(1)));
    std::atomic<bool> done{false}, released{false};
    std::thread client([&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) {
            // The holder's own calls: a renewed lock and open/close.
            if (!port->LockPort(Client(1)))
                released = true;
            port->ClosePort(1);
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 20)
                std::this_thread::yield();
        }
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    client.join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(port->Locked());
    EXPECT_TRUE(WaitUnlocked(port));
}

TEST_F(LockTimeoutTest, OpenReceiptIsCancelledBeforeTheUnlock)
{
    ServerSettings.AutoRecCancel = true;
    emu.SetAnswer(0x11, StatusAnswer(0x18)); // mode 8 in the low nibble
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    port->OpenCheck(0x0403021E);
    ASSERT_TRUE(port->LockPort(Client(1)));
    ASSERT_TRUE(WaitUnlocked(port));
    const QList<QByteArray> cmds = emu.Commands();
    ASSERT_EQ(cmds.size(), 2);
    EXPECT_EQ(cmds[0].toHex(), "111e020304");
    EXPECT_EQ(cmds[1].toHex(), "881e020304");
    EXPECT_FALSE(port->CheckOpened());
}

TEST_F(LockTimeoutTest, NoCancelWhenTheDeviceHasNoOpenDocument)
{
    ServerSettings.AutoRecCancel = true;
    emu.SetAnswer(0x11, StatusAnswer(4));
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    port->OpenCheck(30);
    ASSERT_TRUE(port->LockPort(Client(1)));
    ASSERT_TRUE(WaitUnlocked(port));
    const QList<QByteArray> cmds = emu.Commands();
    ASSERT_EQ(cmds.size(), 1);
    EXPECT_EQ(cmds[0].toHex(), "111e000000");
    EXPECT_TRUE(port->CheckOpened()); // the mark stays; nothing was cancelled
}

TEST_F(LockTimeoutTest, NoCancelOnAClosedLine)
{
    ServerSettings.AutoRecCancel = true;
    emu.SetAnswer(0x11, StatusAnswer(8));
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    port->OpenCheck(30);
    ASSERT_TRUE(port->LockPort(Client(1)));
    ASSERT_TRUE(WaitUnlocked(port));
    EXPECT_TRUE(emu.Commands().isEmpty());
}

TEST_F(LockTimeoutTest, SilentDeviceDoesNotStallTheWindowThread)
{
    ServerSettings.AutoRecCancel = true;
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    port->OpenCheck(30);
    emu.Silent = true;
    ASSERT_TRUE(port->LockPort(Client(1)));

    // While the cancel waits for a device that never answers, the window
    // thread keeps running timers at a short interval.
    std::atomic<int> ticks{0};
    int ticksBeforeUnlock = -1;
    TTimer ref;
    ref.SetInterval(10);
    ref.SetOnTimer([&](TTimer *) { ++ticks; });
    ref.SetEnabled(true);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!port->Locked() && ticksBeforeUnlock < 0)
            ticksBeforeUnlock = ticks;
        return ticksBeforeUnlock >= 0;
    }, 10000));
    // The cancel took several of the reference intervals; the window thread
    // was not held up for them.
    if (t.elapsed() >= 200) {
        EXPECT_GE(ticksBeforeUnlock, 5);
    }
    EXPECT_TRUE(port->CheckOpened()); // the failed cancel is swallowed
}

TEST_F(LockTimeoutTest, ClosingByAnotherClientKeepsTheHoldersTimeout)
{
    TPrinterPortLink holder(Com, 0);
    TPrinterPort *port = holder.Port();
    Open(port, 1);
    ASSERT_TRUE(port->LockPort(Client(1)));
    {
        TPrinterPortLink other(Com, 0);
        Open(other.Port(), 2);
        other.Port()->ClosePort(2);
    }
    EXPECT_FALSE(port->Opened());
    EXPECT_TRUE(WaitUnlocked(port));
}

TEST_F(LockTimeoutTest, FreeingTheLastLinkClosesTheLine)
{
    auto busy = [&] {
        int err = 0;
        const int fd = PosixSerial::OpenDevice(emu.SlavePath(), err);
        if (fd >= 0)
            PosixSerial::CloseDevice(fd);
        return fd < 0;
    };
    {
        TPrinterPortLink link(Com, 0);
        Open(link.Port(), 1);
        ASSERT_TRUE(link.Port()->Opened());
        EXPECT_TRUE(busy());
    }
    EXPECT_FALSE(busy());
}

TEST_F(LockTimeoutTest, ResultCodeIsTheAnswersErrorByte)
{
    struct Case { const char *answer; int code; };
    const Case cases[] = {
        {"1200", 0}, {"124f05", 0x4F}, {"ff0133", 0x33}, {"ff01", 0}, {"12", 0},
    };
    TPrinterPortLink link(Com, 0);
    TPrinterPort *port = link.Port();
    Open(port, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const QByteArray answer = QByteArray::fromHex(c.answer);
        emu.SetAnswer(uint8_t(answer[0]), answer);
        Send(port, answer.left(1));
        port->Lock();
        EXPECT_EQ(port->Answer(), answer);
        EXPECT_EQ(port->ResultCode(), c.code);
        EXPECT_EQ(port->ResultDescription(), QString());
        port->Unlock();
    }
}
