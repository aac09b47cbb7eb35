#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "server/ports/ComPort.h"
#include "shared/DriverError.h"

namespace {

constexpr int Com = 9;

// The test plays the device on a pty master. Each case waits until a whole
// block sits in the line before the port's first read, so that read takes it
// all and the rest is held by the port.
class ReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override { OpenPty(); }
    void TearDown() override
    {
        TComPort::SetDevicePath(Com, QString());
        if (FMaster >= 0)
            ::close(FMaster);
    }
    void OpenPty()
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(FMaster, 0);
        ASSERT_EQ(::grantpt(FMaster), 0);
        ASSERT_EQ(::unlockpt(FMaster), 0);
        char name[128];
        ASSERT_EQ(::ptsname_r(FMaster, name, sizeof name), 0);
        FSlavePath = name;
        TComPort::SetDevicePath(Com, QString::fromLocal8Bit(name));
        FParams.ComNumber = Com;
        FParams.BaudRate = 6;
        FParams.Timeout = 50; // the gap between bytes
    }
    // Sends b and waits until all of it can be read on the slave side.
    void DeviceSends(const QByteArray &b)
    {
        ASSERT_EQ(::write(FMaster, b.constData(), size_t(b.size())), b.size());
        const int probe = ::open(FSlavePath.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(probe, 0);
        QElapsedTimer t;
        t.start();
        int pending = 0;
        while (::ioctl(probe, FIONREAD, &pending) == 0 && pending < b.size() && t.elapsed() < 2000)
            ::poll(nullptr, 0, 1);
        ::close(probe);
        ASSERT_GE(pending, b.size());
    }
    static int CodeOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EDriverError &e) {
            return e.ErrorCode();
        }
        return 0;
    }
    // No byte held from before: a short read finds nothing, then a fresh byte comes through.
    void ExpectOnlyFreshBytes(TComPort &port)
    {
        uint8_t c = 0;
        port.SetCmdTimeout(30);
        EXPECT_FALSE(port.ReadChar(c)) << "held byte came out: " << c;
        DeviceSends(QByteArray("n"));
        port.SetCmdTimeout(1000);
        ASSERT_TRUE(port.ReadChar(c));
        EXPECT_EQ(c, 'n');
    }

    int FMaster = -1;
    QByteArray FSlavePath;
    TConnectionParams FParams;
};

} // namespace

TEST_F(ReadAheadTest, HeldBytesComeOutOnceInOrderWhateverTheCall)
{
    TComPort port(&FParams);
    port.Open();
    port.SetCmdTimeout(1000);
    DeviceSends(QByteArray("abcdefghij"));
    uint8_t c = 0;
    ASSERT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(port.Read(3), QByteArray("bcd"));
    ASSERT_TRUE(port.ReadChar(c));
    EXPECT_EQ(c, 'e');
    EXPECT_EQ(port.ReadEx(2, 1000), QByteArray("fg"));
    // Held bytes plus ones still in the line make up one read.
    ASSERT_EQ(::write(FMaster, "kl", 2), 2);
    EXPECT_EQ(port.Read(5), QByteArray("hijkl"));
    ExpectOnlyFreshBytes(port);
}

TEST_F(ReadAheadTest, PurgeReopenAndFailedReadDropHeldBytes)
{
    const struct
    {
        const char *name;
        std::function<void(TComPort &)> drop;
    } cases[] = {
        {"purge", [](TComPort &p) { p.Purge(); }},
        {"close and reopen",
         [](TComPort &p) {
             p.Close();
             p.Open();
         }},
        {"read short of its count",
         [](TComPort &p) {
             // Held bytes start the gap timer: the read ends after the gap,
             // not after its total, and takes the held bytes with it.
             p.SetCmdTimeout(3000);
             QElapsedTimer t;
             t.start();
             EXPECT_EQ(CodeOf([&] { p.Read(5); }), E_NOHARDWARE);
             EXPECT_LT(t.elapsed(), 1500);
         }},
        {"ReadEx past its deadline",
         [](TComPort &p) {
             p.SetCmdTimeout(100);
             EXPECT_EQ(CodeOf([&] { p.ReadEx(5, 150); }), E_NOHARDWARE);
         }},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        TComPort port(&FParams);
        port.Open();
        port.SetCmdTimeout(1000);
        DeviceSends(QByteArray("abc"));
        uint8_t c = 0;
        ASSERT_TRUE(port.ReadChar(c));
        EXPECT_EQ(c, 'a');
        tc.drop(port);
        ASSERT_TRUE(port.GetOpened());
        ExpectOnlyFreshBytes(port);
    }
}

TEST_F(ReadAheadTest, RemovedDeviceLeavesNoHeldBytesForItsSuccessor)
{
    TComPort port(&FParams);
    port.Open();
    port.SetCmdTimeout(2000);
    DeviceSends(QByteArray("abc"));
    uint8_t c = 0;
    ASSERT_TRUE(port.ReadChar(c));
    ::close(FMaster); // pulled out with "bc" held
    FMaster = -1;
    EXPECT_EQ(CodeOf([&] { port.Read(5); }), E_NOHARDWARE);
    EXPECT_FALSE(port.GetOpened());
    // Another device appears under the same number.
    OpenPty();
    port.Open();
    ExpectOnlyFreshBytes(port);
}
