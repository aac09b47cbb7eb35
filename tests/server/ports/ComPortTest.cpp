/*
 * Drives TComPort through a pseudo-terminal, with the test playing the device on the master side,
 * so no serial hardware is needed. The fixture maps a COM number to the slave's path, and a port
 * built from the fixture's parameters opens that path. Bytes then pass between the port's calls
 * and raw reads and writes on the master. Driver failures arrive as EDriverError and are compared
 * by code. The path mapping is set through static calls and outlives a port object, so tests that
 * set one clear it again.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "server/ports/ComPort.h"
#include "shared/DriverError.h"
#include "shared/LogFile.h"
#include "support/TestEnv.h"

namespace {

constexpr int Com = 7;

// A bare pty: the test plays the device on the master side.
class ComPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(FMaster, 0);
        // The slave cannot be opened until the master has been granted and unlocked, so both calls
        // come before a test opens the port.
        ASSERT_EQ(::grantpt(FMaster), 0);
        ASSERT_EQ(::unlockpt(FMaster), 0);
        char name[128];
        ASSERT_EQ(::ptsname_r(FMaster, name, sizeof name), 0);
        TComPort::SetDevicePath(Com, QString::fromLocal8Bit(name));
        FParams.ComNumber = Com;
        FParams.BaudRate = 6;
        FParams.Timeout = 50;
    }
    void TearDown() override
    {
        TComPort::SetDevicePath(Com, QString());
        // FMaster is -1 when the unplug test has already closed it or posix_openpt failed; gtest
        // runs TearDown even after a fatal failure in SetUp.
        if (FMaster >= 0)
            ::close(FMaster);
    }
    // A failed ASSERT here leaves this helper but not the calling test, which carries on.
    void DeviceSends(const QByteArray &b) { ASSERT_EQ(::write(FMaster, b.constData(), size_t(b.size())), b.size()); }
    // Waits up to 2 seconds for each part and returns what it has on timeout, hang-up or error, so
    // a caller sees a loss as a short result.
    QByteArray DeviceReads(int count)
    {
        QByteArray out;
        while (out.size() < count) {
            pollfd p{FMaster, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            char buf[256];
            // Asking for no more than is still missing leaves later bytes queued: with 200 of 256
            // read, the next read takes at most 56.
            const ssize_t n = ::read(FMaster, buf, std::min<size_t>(sizeof buf, size_t(count - out.size())));
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }
    // Gives 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison with an
    // error code. Other exception types pass through.
    static int CodeOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EDriverError &e) {
            return e.ErrorCode();
        }
        return 0;
    }

    int FMaster = -1;
    TConnectionParams FParams;
};

} // namespace

TEST_F(ComPortTest, WritesAndReadsAllByteValues)
{
    TComPort port(&FParams);
    EXPECT_FALSE(port.GetOpened());
    port.Open();
    ASSERT_TRUE(port.GetOpened());
    EXPECT_EQ(port.DeviceName(), QStringLiteral("COM7"));
    port.Open(); // already open: nothing happens
    // The full range shows that the line is raw: a terminal in its usual mode would translate or
    // act on values such as carriage return or 0x03.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    port.Write(all);
    EXPECT_EQ(DeviceReads(256), all);
    DeviceSends(all);
    port.SetCmdTimeout(1000);
    EXPECT_EQ(port.Read(256), all);
    EXPECT_TRUE(port.Read(0).isEmpty());
    uint8_t c = 0;
    DeviceSends(QByteArray(1, '\x06'));
    EXPECT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, 0x06);
    port.Close();
    EXPECT_FALSE(port.GetOpened());
    // A closed port gives this text with a space, while one whose Open failed gives it without;
    // the tests pin both spellings.
    EXPECT_EQ(port.HandleStr(), QStringLiteral("Invalid Handle"));
}

TEST_F(ComPortTest, TimeoutsEndReadsAndAreBounded)
{
    TComPort port(&FParams);
    port.Open();
    uint8_t c = 0;
    QElapsedTimer t;
    port.SetCmdTimeout(30);
    t.start();
    EXPECT_FALSE(port.ReadChar(c));
    EXPECT_GE(t.elapsed(), 25);
    // 0 would wait for ever on a Windows line; here it is bounded.
    port.SetCmdTimeout(0);
    t.restart();
    EXPECT_FALSE(port.ReadChar(c));
    EXPECT_LE(t.elapsed(), qint64(TComPort::ZeroReadTimeout) + 500);
    // Too few bytes for Read is -1.
    port.SetCmdTimeout(30);
    DeviceSends(QByteArray("ab"));
    // Read throws when bytes are missing, whereas ReadChar reports a timeout by returning false.
    EXPECT_EQ(CodeOf([&] { port.Read(3); }), E_NOHARDWARE);
}

TEST_F(ComPortTest, ReadExCollectsPartsUntilItsDeadline)
{
    TComPort port(&FParams);
    port.Open();
    port.SetCmdTimeout(20);
    DeviceSends(QByteArray("0123"));
    // The last six bytes are sent after the "g" written below arrives, so ReadEx has to join two
    // parts, 4 + 6 = 10.
    std::thread late([this] {
        DeviceReads(1); // the go signal
        DeviceSends(QByteArray("456789"));
    });
    port.Write(QByteArray("g"));
    EXPECT_EQ(port.ReadEx(10, 3000), QByteArray("0123456789"));
    // The thread uses the master too, so it must finish before the test sends again.
    late.join();
    EXPECT_TRUE(port.ReadEx(0, 0).isEmpty());
    DeviceSends(QByteArray("01"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(CodeOf([&] { port.ReadEx(5, 100); }), E_NOHARDWARE);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(CodeOf([&] { port.ReadEx(5, 0); }), E_NOHARDWARE);
}

TEST_F(ComPortTest, SecondOpenerIsBusyMissingPathIsUnavailable)
{
    TComPort first(&FParams);
    first.Open();
    TComPort second(&FParams);
    try {
        second.Open();
        FAIL() << "second open succeeded";
    } catch (const EDriverError &e) {
        EXPECT_EQ(e.ErrorCode(), E_PORTBUSY);
        EXPECT_EQ(e.Message(), SPortBusy());
    }
    EXPECT_EQ(second.HandleStr(), QStringLiteral("InvalidHandle"));
    first.Close();
    second.Open(); // released with the close
    EXPECT_TRUE(second.GetOpened());

    // A copy, so that FParams keeps pointing at the pty.
    TConnectionParams missing = FParams;
    missing.ComNumber = 8;
    TComPort::SetDevicePath(8, QStringLiteral("/nonexistent/tty"));
    TComPort absent(&missing);
    EXPECT_EQ(CodeOf([&] { absent.Open(); }), E_PORTOPEN);
    // TearDown clears the path of Com alone, so this one is removed here.
    TComPort::SetDevicePath(8, QString());
}

TEST_F(ComPortTest, UnpluggedDeviceClosesThePortAndReopenFails)
{
    TComPort port(&FParams);
    port.Open();
    port.SetCmdTimeout(2000);
    ::close(FMaster);
    // Keeps TearDown from closing the same descriptor number a second time.
    FMaster = -1;
    uint8_t c = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(CodeOf([&] { port.ReadChar(c); }), E_NOHARDWARE);
    EXPECT_LT(t.elapsed(), 1500); // the hang-up ends the wait, not the timeout
    EXPECT_FALSE(port.GetOpened());
    EXPECT_EQ(CodeOf([&] { port.Open(); }), E_PORTOPEN);
    // A write on the closed port tries to reopen it.
    EXPECT_EQ(CodeOf([&] { port.Write(QByteArray("x")); }), E_PORTOPEN);
}

TEST_F(ComPortTest, FailedCallOnAClosedPortLogsThatLineErrorsCannotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.log");
    GetLogFile()->SetFileName(path);
    GetLogFile()->SetEnabled(true);
    TComPort port(&FParams);
    uint8_t c = 0;
    // Unlike Write, ReadChar does not try to open a closed port; the path is valid here, so
    // opening it would have worked.
    EXPECT_EQ(CodeOf([&] { port.ReadChar(c); }), E_NOHARDWARE);
    FreeLogFile(); // closes the file
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    const qsizetype failed = log.indexOf("[ERROR] TComPort ReadFile ERROR: 0x00000009, ");
    ASSERT_GE(failed, 0) << log.toStdString();
    // A missing line gives -1, which is never greater than failed, so this checks both presence
    // and order.
    EXPECT_GT(log.indexOf("[ERROR] TComPort ClearCommError function failed\r\n"), failed) << log.toStdString();
}

TEST_F(ComPortTest, PurgeDiscardsUnreadInput)
{
    TComPort port(&FParams);
    port.Open();
    port.SetCmdTimeout(500);
    DeviceSends(QByteArray("old"));
    uint8_t c = 0;
    ASSERT_TRUE(port.ReadChar(c)); // the block has arrived
    EXPECT_EQ(c, 'o');
    // "ld" is still unread; if it survived, the next ReadChar would return 'l' instead of timing
    // out.
    port.Purge();
    port.SetCmdTimeout(30);
    EXPECT_FALSE(port.ReadChar(c));
    DeviceSends(QByteArray("n"));
    port.SetCmdTimeout(500);
    ASSERT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, 'n');
}

// The last byte of an exchange (protocol 1's final ACK) has left the port
// once Drain returns; the next exchange's purge must not call it back.
TEST_F(ComPortTest, DrainedBytesSurviveTheNextPurge)
{
    TComPort port(&FParams);
    EXPECT_FALSE(port.Drain()); // closed: nothing can leave
    port.Open();
    port.SetCmdTimeout(500);
    int arrived = 0;
    for (int i = 0; i < 200; ++i) {
        port.Write(QByteArray(1, char(0x06)));
        ASSERT_TRUE(port.Drain());
        port.Purge();
        // Adds 1 when the byte came through and 0 when it was lost, so a loss shows in the total
        // without ending the loop.
        arrived += DeviceReads(1) == QByteArray(1, char(0x06));
    }
    EXPECT_EQ(arrived, 200);
}

TEST(ComPortNames, DevicePathsAndErrorNames)
{
    EXPECT_EQ(TComPort::DevicePathOf(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(TComPort::DevicePathOf(12), QStringLiteral("/dev/ttyS11"));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(TComPort::DevicePathKey), true));
        reg.WriteString(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
    }
    // The registry value wins over the default, which would be /dev/ttyS2. A path from
    // SetDevicePath wins over both until a null string removes it.
    EXPECT_EQ(TComPort::DevicePathOf(3), QStringLiteral("/dev/ttyUSB0"));
    TComPort::SetDevicePath(3, QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(TComPort::DevicePathOf(3), QStringLiteral("/dev/pts/9"));
    TComPort::SetDevicePath(3, QString());
    EXPECT_EQ(TComPort::DevicePathOf(3), QStringLiteral("/dev/ttyUSB0"));

    // 0x0A is 0x08 (CE_FRAME) plus 0x02 (CE_OVERRUN). Names come out in alphabetical order, not
    // bit order, with a space before each.
    EXPECT_EQ(TComPort::CommErrorsText(0x0A), QStringLiteral(" CE_FRAME CE_OVERRUN"));
    EXPECT_EQ(TComPort::CommErrorsText(0x9F1F),
              QStringLiteral(" CE_BREAK CE_DNS CE_FRAME CE_IOE CE_MODE CE_OOP CE_OVERRUN CE_PTO CE_RXOVER CE_RXPARITY CE_TXFULL"));
    EXPECT_TRUE(TComPort::CommErrorsText(0).isEmpty());
}
