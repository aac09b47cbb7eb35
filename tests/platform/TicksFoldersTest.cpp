/*
 * Checks the 32-bit tick count against the monotonic clock, including a held value and the wrap
 * past 32 bits, and the per-user, common and runtime folders against the XDG variables. Tick
 * values are compared by unsigned difference, which stays right across the wrap. The folder tests
 * change environment variables, and a guard object puts each one back when the test ends.
 */
#include "platform/UserFolders.h"
#include "platform/Ticks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>
#include <thread>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole milliseconds, cut and not rounded: 2 s and 345678901 ns give 2345.
uint64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

TEST(TicksTest, FollowsTheMonotonicClockCutTo32Bits)
{
    const uint32_t before = uint32_t(monotonicMs());
    const uint32_t tick = GetTickCount();
    const uint32_t after = uint32_t(monotonicMs());
    // Both differences are taken from before, so a wrap between the readings does no harm:
    // 0xFFFFFFFF, 1, 2 gives 2 <= 3. A tick earlier than before would turn into a huge number and
    // fail.
    EXPECT_LE(uint32_t(tick - before), uint32_t(after - before));

    // Never goes back, and advances with the time.
    QElapsedTimer elapsed;
    elapsed.start();
    const uint32_t start = GetTickCount();
    uint32_t last = start;
    QDeadlineTimer deadline(2000);
    while (uint32_t(last - start) < 20 && !deadline.hasExpired()) {
        const uint32_t now = GetTickCount();
        // A step back by 1 gives 0xFFFFFFFF, so a difference in the upper half of the range means
        // the count went back.
        ASSERT_LT(uint32_t(now - last), 0x80000000u) << "went back";
        last = now;
    }
    EXPECT_GE(uint32_t(last - start), 20u);
    // Both sides are cut to whole milliseconds, hence the 1: from 100.9 to 121.2 the count moves
    // by 21 while the elapsed time reads 20.
    EXPECT_LE(uint32_t(last - start), uint32_t(elapsed.elapsed()) + 1);
}

// A held count stands still on every thread until released; then the clock
// answers again.
TEST(TicksTest, HeldCountStandsStillOnEveryThread)
{
    HoldTickCount(0xFFFFFFFEu);
    uint32_t onWorker = 0;
    std::thread worker([&] { onWorker = GetTickCount(); });
    worker.join();
    EXPECT_EQ(onWorker, 0xFFFFFFFEu);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFEu);
    HoldTickCount(1);
    // 0xFFFFFFFE plus 3 is 1 in 32 bits.
    EXPECT_EQ(uint32_t(GetTickCount() - 0xFFFFFFFEu), 3u); // across the wrap
    ReleaseTickCount();
    const uint32_t before = uint32_t(monotonicMs());
    EXPECT_LE(uint32_t(GetTickCount() - before), 1000u);
}

// Build it before changing the variable. FHad tells an unset variable from an empty one, and FName
// is not copied, so pass a literal.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FValue(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (FHad)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    bool FHad;
    QByteArray FValue;
};

TEST(UserFoldersTest, DataFoldersFollowXdg)
{
    EXPECT_EQ(GetUserAppDataPath(), TestEnv::root() + "/data");
    EXPECT_EQ(GetCommonAppDataPath(), TestEnv::root() + "/common-data");

    EnvGuard dirs("XDG_DATA_DIRS");
    // Only the first entry counts, and its trailing slash is dropped.
    qputenv("XDG_DATA_DIRS", "/opt/first/:/opt/second");
    EXPECT_EQ(GetCommonAppDataPath(), "/opt/first");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(GetCommonAppDataPath(), "/usr/local/share"); // the XDG default's first entry
}

TEST(UserFoldersTest, RuntimeFolderIsXdgOrAPrivateOne)
{
    EXPECT_EQ(GetUserRuntimePath(), TestEnv::root() + "/runtime");

    EnvGuard runtime("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    const QString expected = temp.path() + "/runtime-" + QString::number(::getuid());
    // A folder of ours that others may enter is closed first.
    ASSERT_TRUE(QDir().mkpath(expected));
    ::chmod(QFile::encodeName(expected).constData(), 0755);
    EXPECT_EQ(GetUserRuntimePath(), expected);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    // The mask leaves out the file type bits; 0755 must have become 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Not a folder (here: a file in its place): the cache fallback, also private.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    // A plain file now holds the name, so the folder can't be made there.
    QFile blocker(expected);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString fallback = GetUserRuntimePath();
    EXPECT_EQ(fallback, TestEnv::root() + "/cache/runtime");
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
