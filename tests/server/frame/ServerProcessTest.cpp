// zelmo as a process: ended by a signal through its normal path, launched
// on demand with a listening socket handed over as the service manager
// does, and the user units that do it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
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
    void TearDown() override
    {
        for (QProcess *p : {&Server, &Launched})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    // Connects to path while the server runs, within timeoutMs.
    bool ConnectWhenListening(TDataBlockClient &c, const QString &path, QProcess &server, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            try {
                c.ConnectLocal(path);
                return true;
            } catch (const EClientError &) {
            }
            if (server.waitForFinished(20)) // short waits that end when it does
                return false;
        }
        return false;
    }

    QString Output(QProcess &p) { return QString::fromLocal8Bit(p.readAll()); }

    TPtyDeviceEmulator Device{TPtyDeviceEmulator::Protocol1};
    QProcess Server;
    QProcess Launched;
};

} // namespace

TEST_F(ServerProcessTest, SignalEndsTheServerByItsNormalPathAndItStartsAgainAtOnce)
{
    const QString socket = TComServer::LocalSocketPath();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        Server.setProcessChannelMode(QProcess::MergedChannels);
        Server.start(ZelmoPath(), {});
        TDataBlockClient c;
        ASSERT_TRUE(ConnectWhenListening(c, socket, Server)) << Output(Server).toStdString();
        const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
        ASSERT_EQ(c.CallInt(o, QStringLiteral("OpenPort"), {TWireVariant::I4(Com), TWireVariant::I4(6),
                                                            TWireVariant::I4(1000)}),
                  0);
        ASSERT_EQ(c.CallInt(o, QStringLiteral("LockPort"), {TWireVariant::I4(Com)}), 0);
        int err = 0;
        EXPECT_LT(PosixSerial::OpenDevice(Device.SlavePath(), err), 0); // the server holds the line
        EXPECT_EQ(err, EBUSY);

        ASSERT_EQ(::kill(pid_t(Server.processId()), sig), 0);
        ASSERT_TRUE(Server.waitForFinished(10000)) << Output(Server).toStdString();
        const QString out = Output(Server);
        EXPECT_EQ(Server.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(Server.exitCode(), 0) << out.toStdString();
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
    Server.start(ZelmoPath(), {});
    TDataBlockClient c;
    ASSERT_TRUE(ConnectWhenListening(c, TComServer::LocalSocketPath(), Server));
    const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    ASSERT_EQ(c.CallInt(o, QStringLiteral("OpenPort"), {TWireVariant::I4(Com), TWireVariant::I4(6),
                                                        TWireVariant::I4(1000)}),
              0);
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
    ASSERT_EQ(::kill(pid_t(Server.processId()), SIGTERM), 0);
    EXPECT_FALSE(Server.waitForFinished(300)); // still waiting for the exchange
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(::kill(pid_t(Server.processId()), SIGTERM), 0);
    EXPECT_TRUE(Server.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(Server.exitStatus(), QProcess::CrashExit);
    call.join(); // the call ends with the connection
}

// The service manager's way: descriptor 3 listening, LISTEN_FDS=1 and
// LISTEN_PID of the server's own process (set by a shell that then execs it).
TEST_F(ServerProcessTest, HandedOverSocketServesTheClientAndStaysForTheManager)
{
    QFile::remove(TComServer::LocalSocketPath()); // left by a test that failed
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/handed.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    ASSERT_LT(size_t(native.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LISTEN_FDS"), QStringLiteral("1"));
    Launched.setProcessEnvironment(env);
    Launched.setProcessChannelMode(QProcess::MergedChannels);
    Launched.setChildProcessModifier([fd] {
        if (fd == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(fd, 3); // the copy is not closed on exec
    });
    Launched.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("LISTEN_PID=$$ exec \"$0\" /automation"), ZelmoPath()});
    // The client's connection may come before the server runs: it waits in the backlog.
    TDataBlockClient c;
    c.ConnectLocal(path);
    ::close(fd);
    const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(o, 0);
    EXPECT_FALSE(c.CallStr(o, QStringLiteral("FileVersion")).isEmpty());
    EXPECT_FALSE(QFile::exists(TComServer::LocalSocketPath())); // no socket of its own

    // Started for a client, it ends with the client's last object; the
    // socket file is the manager's and stays.
    c.FreeObject(o);
    ASSERT_TRUE(Launched.waitForFinished(10000));
    const QString out = Output(Launched);
    EXPECT_EQ(Launched.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(Launched.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

TEST(UserUnitsTest, InstalledUnitsPassTheServiceManagersCheck)
{
    QTemporaryDir dest;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(SUITE_SOURCE_DIR "/scripts/install-user-units"),
                  {QStringLiteral("--dest"), dest.path(), QStringLiteral("--zelmo"), ZelmoPath()});
    ASSERT_TRUE(install.waitForFinished(30000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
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
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.setWorkingDirectory(dest.path());
    verify.start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"), QStringLiteral("./zelmo.socket"),
                           QStringLiteral("./zelmo.service")});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QByteArray out = verify.readAll();
    EXPECT_EQ(verify.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString(); // not even a warning
}
