// The local socket in place of COM for clients on this computer: the same
// protocol, mode 0600, the peer's user checked, and the start for a client.
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "server/com/TCPServer.h"
#include "server/com/WireSession.h"
#include "server/com/untDcom.h"
#include "server/ports/ComPort.h"

using namespace WireSession;

namespace {

// Ties the emulated device to the port number the clients ask for.
constexpr int Com = 611;

class LocalServerTest : public ::testing::Test
{
protected:
    // Each test gets its own folder, so a socket file left by one can't be met by the next.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("zelmo.sock"));
    }
    QTemporaryDir Dir;
    QString Path;
};

} // namespace

TEST_F(LocalServerTest, SessionOverTheLocalSocket)
{
    TPtyDeviceEmulator device(TPtyDeviceEmulator::Protocol1);
    ASSERT_TRUE(device.Start());
    TComPort::SetDevicePath(Com, device.SlavePath());
    TComServer server;
    // Without a switch the server starts standalone, and true means it is now serving.
    ASSERT_TRUE(server.Initialize({}, Path));
    EXPECT_FALSE(server.StartedByCom());

    struct stat st{};
    ASSERT_EQ(::stat(Path.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read or write; the mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TDataBlockClient a, b;
    a.ConnectLocal(Path);
    b.ConnectLocal(Path);
    OpenLockSendUnlockClose(a, b, Com, device);
    EXPECT_EQ(a.GetServers(), QStringList{QStringLiteral("ZelmoLib.Zelmo")});
}

TEST_F(LocalServerTest, PeerOfAnotherUserIsClosedBeforeAnyCall)
{
    TComServer server;
    ASSERT_TRUE(server.Initialize({}, Path));
    TAccessList others;
    // One above our own ids, so the peer matches neither by user nor by primary group.
    others.Users = {uint32_t(::geteuid()) + 1};
    others.Groups = {uint32_t(::getegid()) + 1};
    server.Local()->SetAccess(others);

    TDataBlockClient c;
    c.ConnectLocal(Path);
    // The server may close before or after the block is written, so sending can throw or succeed.
    // The proof is in the checks below: closed, counted as refused, and no object made.
    try {
        c.SendRaw(TDataBlockClient::CreateObjectBlock(QStringLiteral("ZelmoLib.Zelmo")));
    } catch (const EClientError &) {
        // already closed: as good
    }
    EXPECT_TRUE(c.WaitClosed(3000));
    EXPECT_EQ(server.Local()->Refused(), 1);
    EXPECT_EQ(server.Local()->Objects().Count(), 0);

    // The user's group is enough.
    TAccessList group;
    // The user list is empty here, so the group alone has to admit the client. The new list takes
    // effect on the running server for the next connection.
    group.Groups = {uint32_t(::getegid())};
    server.Local()->SetAccess(group);
    TDataBlockClient d;
    d.ConnectLocal(Path);
    EXPECT_EQ(d.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
}

TEST_F(LocalServerTest, LeftOverSocketIsReplacedALiveOneIsNot)
{
    // A socket file nobody listens on.
    {
        // bind() creates the socket file and close() doesn't remove it, which leaves what a
        // crashed server would leave.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = Path.toLocal8Bit();
        // The path must be shorter than sun_path; the zeroed structure then supplies the ending
        // null.
        std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ::close(fd);
    }
    TComServer first;
    ASSERT_TRUE(first.Initialize({}, Path));
    TComServer second;
    // first is still listening, so second must fail without taking over the file.
    EXPECT_THROW(second.Initialize({}, Path), Exception);
    TDataBlockClient c;
    c.ConnectLocal(Path); // the first one still serves
    EXPECT_EQ(c.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
}

TEST_F(LocalServerTest, ServerStartedForAClientEndsWithItsLastObject)
{
    // The switch is accepted with either mark, and both words mean a start on behalf of a client.
    for (const char *sw : {"/automation", "-Embedding"}) {
        TComServer server;
        ASSERT_TRUE(server.Initialize({QString::fromLatin1(sw)}, Path));
        EXPECT_TRUE(server.StartedByCom()) << sw;

        TDataBlockClient c;
        c.ConnectLocal(Path);
        const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
        // Object numbers count up from 0 within a connection, so the second object is 1.
        EXPECT_EQ(c.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 1);
        c.FreeObject(o);
        c.FreeObject(1);
        // If the last release doesn't end the loop, this makes exec() return 1 after 5 s, so the
        // test fails instead of hanging.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failSafe.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << sw; // quit came from the release
        // The count is for the whole process, so a leftover object would also upset the next
        // round.
        EXPECT_EQ(TObjectCounter::Process().Count(), 0);
    }
}

TEST(LocalServerStartTest, SwitchesAreReadAsTheComLayerDoes)
{
    // Switches match in any letter case after '/' or '-'. Others, such as "/a", leave the start
    // standalone.
    const struct
    {
        QStringList params;
        TStartMode mode;
        bool perUser;
    } cases[] = {
        {{}, smStandalone, false},
        {{QStringLiteral("/a"), QStringLiteral("/t2002")}, smStandalone, false},
        {{QStringLiteral("/REGSERVER")}, smRegServer, false},
        {{QStringLiteral("-regserverperuser")}, smRegServer, true},
        {{QStringLiteral("/UnRegServer")}, smUnregServer, false},
        {{QStringLiteral("/unregserverperuser")}, smUnregServer, true},
        {{QStringLiteral("-Automation")}, smAutomation, false},
        {{QStringLiteral("/embedding")}, smAutomation, false},
        {{QStringLiteral("regserver")}, smStandalone, false}, // no switch mark
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so the parser has to set it in every case,
        // standalone included.
        bool perUser = !c.perUser;
        EXPECT_EQ(TComServer::ParseStartMode(c.params, perUser), c.mode) << c.params.join(' ').toStdString();
        EXPECT_EQ(perUser, c.perUser) << c.params.join(' ').toStdString();
    }
}
