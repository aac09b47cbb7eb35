// zelmo as a process: ended by a signal through its normal path, launched
// on demand with a listening socket handed over as the service manager
// does, and the user units that do it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/Registry.h"
#include "server/com/untDcom.h"
#include "server/ports/ComPort.h"
#include "server/ports/PosixSerial.h"
#include "support/client/DataBlockClient.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

using DataBlock::TWireVariant;

constexpr int Com = 9;

QString ZelmoPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zelmo");
}

// A child process started with posix_spawn (fork under ThreadSanitizer
// would forbid every later thread of the test), its output collected.
class TChild
{
public:
    ~TChild()
    {
        if (FPid > 0 && !Finished()) {
            ::kill(FPid, SIGKILL);
            WaitFinished(5000);
        }
        if (FOut >= 0)
            ::close(FOut);
    }

    // env: NAME=value entries added to this process's environment; passFd,
    // when >= 0, becomes the child's descriptor 3.
    bool Start(const QString &program, const QStringList &args, const QStringList &env = {}, int passFd = -1)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return false;
        std::vector<QByteArray> argStore{QFile::encodeName(program)}, envStore;
        for (const QString &a : args)
            argStore.push_back(a.toLocal8Bit());
        for (char **e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('=') + 1);
            bool replaced = false;
            for (const QString &x : env)
                replaced = replaced || x.toLocal8Bit().startsWith(name);
            if (!replaced)
                envStore.push_back(entry);
        }
        for (const QString &x : env)
            envStore.push_back(x.toLocal8Bit());
        std::vector<char *> argv, envp;
        for (QByteArray &a : argStore)
            argv.push_back(a.data());
        for (QByteArray &e : envStore)
            envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        if (passFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, passFd, 3); // passFd is never 3 itself
        const int r = ::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        FOut = out[0];
        FFinished = false;
        FOutput.clear();
        return r == 0;
    }

    pid_t Pid() const { return FPid; }
    bool Finished() const { return FFinished; }
    // Waits up to timeoutMs for the child to end, reading its output meanwhile.
    bool WaitFinished(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (!FFinished && ::waitpid(FPid, &FStatus, WNOHANG) == FPid)
                FFinished = true;
            ReadOutput(0);
            if (FFinished)
                return true;
            if (t.elapsed() >= timeoutMs)
                return false;
            ReadOutput(int(std::min<qint64>(20, timeoutMs - t.elapsed())));
        }
    }
    bool Exited() const { return FFinished && WIFEXITED(FStatus); }
    int ExitCode() const { return WEXITSTATUS(FStatus); }
    bool Signalled() const { return FFinished && WIFSIGNALED(FStatus); }
    std::string Output() const { return FOutput.toStdString(); }

private:
    void ReadOutput(int waitMs)
    {
        pollfd p{FOut, POLLIN, 0};
        if (FOut < 0 || ::poll(&p, 1, waitMs) <= 0)
            return;
        char buf[4096];
        const ssize_t n = ::read(FOut, buf, sizeof buf);
        if (n > 0)
            FOutput.append(buf, n);
    }

    pid_t FPid = -1;
    int FOut = -1;
    int FStatus = 0;
    bool FFinished = false;
    QByteArray FOutput;
};

class ServerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(ZelmoPath())) << ZelmoPath().toStdString();
        ASSERT_TRUE(Device.Start());
        // The server reads the device path of the COM number from the registry.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(TComPort::DevicePathKey), true));
        reg.WriteString(QStringLiteral("COM%1").arg(Com), Device.SlavePath());
    }

    // Connects to path while the server runs, within timeoutMs.
    static bool ConnectWhenListening(TDataBlockClient &c, const QString &path, TChild &server, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            try {
                c.ConnectLocal(path);
                return true;
            } catch (const EClientError &) {
            }
            if (server.WaitFinished(20)) // short waits that end when it does
                return false;
        }
        return false;
    }

    // A client of its own object, which opens and locks the device's port.
    static void LockThePort(TDataBlockClient &c, int &o)
    {
        o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
        ASSERT_EQ(c.CallInt(o, QStringLiteral("OpenPort"), {TWireVariant::I4(Com), TWireVariant::I4(6),
                                                            TWireVariant::I4(1000)}),
                  0);
        ASSERT_EQ(c.CallInt(o, QStringLiteral("LockPort"), {TWireVariant::I4(Com)}), 0);
    }

    TPtyDeviceEmulator Device{TPtyDeviceEmulator::Protocol1};
};

} // namespace

TEST_F(ServerProcessTest, SignalEndsTheServerByItsNormalPathAndItStartsAgainAtOnce)
{
    const QString socket = TComServer::LocalSocketPath();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        TChild server;
        ASSERT_TRUE(server.Start(ZelmoPath(), {}));
        TDataBlockClient c;
        ASSERT_TRUE(ConnectWhenListening(c, socket, server)) << server.Output();
        int o = 0;
        LockThePort(c, o);
        int err = 0;
        EXPECT_LT(PosixSerial::OpenDevice(Device.SlavePath(), err), 0); // the server holds the line
        EXPECT_EQ(err, EBUSY);

        ASSERT_EQ(::kill(server.Pid(), sig), 0);
        ASSERT_TRUE(server.WaitFinished(10000)) << server.Output();
        EXPECT_TRUE(server.Exited()) << server.Output();
        EXPECT_EQ(server.ExitCode(), 0) << server.Output();
        EXPECT_FALSE(QFile::exists(socket));
        EXPECT_TRUE(c.WaitClosed(1000));
        const int fd = PosixSerial::OpenDevice(Device.SlavePath(), err);
        EXPECT_GE(fd, 0) << err;
        PosixSerial::CloseDevice(fd);
    }
}

TEST_F(ServerProcessTest, SecondSignalDuringTheStopEndsItAtOnce)
{
    Device.LateAnswerMs = 20000; // an exchange that holds the stop
    TChild server;
    ASSERT_TRUE(server.Start(ZelmoPath(), {}));
    TDataBlockClient c;
    ASSERT_TRUE(ConnectWhenListening(c, TComServer::LocalSocketPath(), server)) << server.Output();
    int o = 0;
    LockThePort(c, o);
    c.SetTimeout(60000);
    std::thread call([&] {
        try {
            TWireVariant code = TWireVariant::I4(0);
            code.Tag |= DataBlock::VT_BYREF;
            c.Call(o, QStringLiteral("SendData"), {TWireVariant::I4(30000), TWireVariant::Text(QStringLiteral("10")), code});
        } catch (const EClientError &) {
            // the server went away under the call
        }
    });
    ASSERT_TRUE(Device.WaitFor([&] { return Device.Commands().size() == 1; }, 10000));
    ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
    EXPECT_FALSE(server.WaitFinished(300)); // still waiting for the exchange
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
    EXPECT_TRUE(server.WaitFinished(5000));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(server.Signalled()) << server.Output();
    call.join(); // the call ends with the connection
}

// The service manager's way: descriptor 3 listening, LISTEN_FDS=1 and
// LISTEN_PID of the server's own process (set by a shell that then execs it).
TEST_F(ServerProcessTest, HandedOverSocketServesTheClientAndStaysForTheManager)
{
    QFile::remove(TComServer::LocalSocketPath()); // left by a test that failed
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/handed.sock");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    const int fd = ::fcntl(sock, F_DUPFD_CLOEXEC, 10); // never 3 itself
    ::close(sock);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    ASSERT_LT(size_t(native.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);

    TChild server;
    ASSERT_TRUE(server.Start(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("LISTEN_PID=$$ exec \"$0\" /automation"), ZelmoPath()},
                             {QStringLiteral("LISTEN_FDS=1")}, fd));
    ::close(fd);
    // The client's connection may come before the server runs: it waits in the backlog.
    TDataBlockClient c;
    c.ConnectLocal(path);
    const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(o, 0);
    EXPECT_FALSE(c.CallStr(o, QStringLiteral("FileVersion")).isEmpty());
    EXPECT_FALSE(QFile::exists(TComServer::LocalSocketPath())); // no socket of its own

    // Started for a client, it ends with the client's last object; the
    // socket file is the manager's and stays.
    c.FreeObject(o);
    ASSERT_TRUE(server.WaitFinished(10000)) << server.Output();
    EXPECT_TRUE(server.Exited()) << server.Output();
    EXPECT_EQ(server.ExitCode(), 0) << server.Output();
    EXPECT_TRUE(QFile::exists(path));
}

TEST(UserUnitsTest, InstalledUnitsPassTheServiceManagersCheck)
{
    QTemporaryDir dest;
    TChild install;
    ASSERT_TRUE(install.Start(QStringLiteral(SUITE_SOURCE_DIR "/scripts/install-user-units"),
                              {QStringLiteral("--dest"), dest.path(), QStringLiteral("--zelmo"), ZelmoPath()}));
    ASSERT_TRUE(install.WaitFinished(30000));
    ASSERT_EQ(install.ExitCode(), 0) << install.Output();
    QFile service(dest.path() + QStringLiteral("/zelmo.service"));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    const QByteArray text = service.readAll();
    EXPECT_TRUE(text.contains("ExecStart=" + QFile::encodeName(QFileInfo(ZelmoPath()).canonicalFilePath()) + " /automation"))
        << text.toStdString();
    EXPECT_FALSE(text.contains('@'));
    ASSERT_TRUE(QFile::exists(dest.path() + QStringLiteral("/zelmo.socket")));

    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "no systemd-analyze here";
    TChild verify;
    ASSERT_TRUE(verify.Start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"),
                                       dest.path() + QStringLiteral("/zelmo.socket"),
                                       dest.path() + QStringLiteral("/zelmo.service")}));
    ASSERT_TRUE(verify.WaitFinished(30000));
    EXPECT_EQ(verify.ExitCode(), 0) << verify.Output();
    EXPECT_EQ(verify.Output(), std::string()); // not even a warning
}
