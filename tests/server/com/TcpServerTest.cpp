// The TCP socket server with the command-line client's library on loopback:
// sessions, refusals, framing faults, idle expiry, limits and stopping.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <unistd.h>

#include "platform/Dialogs.h"
#include "server/com/TCPServer.h"
#include "server/com/WireExampleClass.h"
#include "server/com/WireSession.h"
#include "server/ports/ComPort.h"

using namespace WireSession;
using DataBlock::MakeBlock;

namespace {

// Port number the tests pass to OpenPort and LockPort. SetUp maps it to the emulator's terminal
// path, so calls on this number talk to the emulator.
constexpr int Com = 601;
const QString Loopback = QStringLiteral("127.0.0.1");

// Gives each test its own emulator and server. SetUp only configures the server and Listen starts
// it, so a test can change Limits, Classes or Peers in between.
class TcpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Device.Start());
        TComPort::SetDevicePath(Com, Device.SlavePath());
        Server.Address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port, so runs don't collide on a fixed number. Listen
        // reads back the number really bound.
        Server.SetPort(0);
        Server.SetEnabled(true);
    }

    // Call this once the test's own settings are in place, and before Connect, which needs Port. A
    // failed ASSERT returns from this helper only, not from the test, and then Port can still be
    // 0.
    void Listen()
    {
        ASSERT_TRUE(Server.Update());
        ASSERT_TRUE(Server.Active());
        Port = Server.Dispatcher()->ListenPort();
    }

    void Connect(TDataBlockClient &c) { c.ConnectTcp(Loopback, Port); }

    // Returns n once the server reaches that count. After the five seconds of WaitUntil it returns
    // the actual count instead, so the caller's EXPECT_EQ prints the real number rather than a
    // bare false.
    int ConnectionsIs(int n)
    {
        return WaitUntil([&] { return Server.ConnectionCount() == n; }) ? n : Server.ConnectionCount();
    }

    // Declared before Server, so it is destroyed after it: members go in reverse order, and the
    // device outlives the server that uses it.
    TPtyDeviceEmulator Device{TPtyDeviceEmulator::Protocol1};
    TTCPServer Server;
    int Port = 0;
};

} // namespace

TEST_F(TcpServerTest, WorkedExampleByteForByte)
{
    // Replaces the class list, so the example is the one name GetServers returns at the end of the
    // test.
    Server.Classes = {WireExample::Class()};
    Listen();
    TDataBlockClient c;
    Connect(c);
    uint32_t sig = 0;
    QByteArray payload;
    // The order matters: the create call yields object 0, and the later blocks address that index.
    const std::pair<QByteArray, QByteArray> steps[] = {
        {WireExample::CreateCall, WireExample::CreateReply},
        {WireExample::GetIDCall, WireExample::GetIDReply},
        {WireExample::InvokeCall, WireExample::InvokeReply},
    };
    for (const auto &[call, reply] : steps) {
        c.SendRaw(call);
        ASSERT_TRUE(c.ReceiveBlock(sig, payload));
        // MakeBlock puts the header back in front of the payload, so signature and length are
        // compared along with the contents.
        EXPECT_EQ(MakeBlock(sig, payload), reply);
    }
    // A free gets no reply to wait for, so the test watches the count of living objects instead.
    c.SendRaw(WireExample::FreeCall);
    EXPECT_TRUE(WaitUntil([] { return WireExample::Alive == 0; }));
    // Nothing answers the free: the next reply is the server list's.
    EXPECT_EQ(c.GetServers(), QStringList{QStringLiteral("Example.Server")});
}

TEST_F(TcpServerTest, OpenLockSendUnlockCloseAndSecondClientRefused)
{
    Listen();
    TDataBlockClient a, b;
    Connect(a);
    Connect(b);
    OpenLockSendUnlockClose(a, b, Com, Device);
    // The session ends with two frees that are not answered, so the server may still be working on
    // them when the helper returns. Polling the count covers that gap.
    EXPECT_TRUE(WaitUntil([&] { return Server.Dispatcher()->Objects().Count() == 0; }));
}

TEST_F(TcpServerTest, OtherClassRefusedAndTheConnectionGoesOn)
{
    Listen();
    TDataBlockClient c;
    Connect(c);
    // This is the example class's identifier, but this test leaves Classes at its default, so the
    // server does not offer it.
    const QString other = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    try {
        c.CreateObject(other);
        ADD_FAILURE() << "created";
    } catch (const EClientError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Object not available: ") + other);
    }
    // Uses the same client as the refused call, which shows that an error reply leaves the
    // connection usable.
    const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(c.CallInt(o, QStringLiteral("OpenPort"), {I4(Com), I4(6), I4(1000)}), 0);
    EXPECT_EQ(c.CallStr(o, QStringLiteral("ResultDescription")), QStringLiteral("Ошибок нет"));
}

// Each fault ends only its own connection; a second client goes on.
TEST_F(TcpServerTest, FramingFaultsEndOnlyThatConnection)
{
    // A small cap lets a bare header test the limit: the length bytes 01 10 00 00 read as 0x1001,
    // which is 4097, one above it.
    Server.Limits.MaxBlockSize = 4096;
    Listen();
    TDataBlockClient other;
    Connect(other);
    const int o = other.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));

    // Builds a block that is framed correctly but holds too much. The length byte goes from 0x1E
    // to 0x1F and one zero byte is added, so the header matches the 31 payload bytes while the
    // decoded call uses only 30.
    QByteArray trailing = WireExample::GetIDCall;
    trailing[4] = char(trailing[4] + 1);
    trailing += '\0';
    const struct
    {
        const char *what;
        // The literals are given an explicit size of 8 because they contain zero bytes, at which a
        // plain C string would end.
        QByteArray bytes;
    } cases[] = {
        {"bad signature", QByteArray("\x02\xDC\x00\x00\x00\x00\x00\x00", 8)},
        {"negative length", QByteArray("\x02\xDA\x00\x00\xFF\xFF\xFF\xFF", 8)},
        {"length above the cap", QByteArray("\x02\xDA\x00\x00\x01\x10\x00\x00", 8)},
        {"payload with a byte left over", trailing},
        {"result block", QByteArray("\x02\xDB\x00\x00\x00\x00\x00\x00", 8)},
        {"error block as a call", DataBlock::ErrorBlock(QStringLiteral("x")).replace(1, 1, "\xDA")},
    };
    for (const auto &c : cases) {
        TDataBlockClient bad;
        Connect(bad);
        // Each bad client first owns an object, so the final count of 1 also proves that a framing
        // fault releases what the connection held.
        bad.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
        bad.SendRaw(c.bytes);
        EXPECT_TRUE(bad.WaitClosed(3000)) << c.what;
    }
    // Waits until the server has dropped all the bad connections. Only then is the object count
    // below meaningful.
    EXPECT_EQ(ConnectionsIs(1), 1);
    EXPECT_EQ(Server.Dispatcher()->Objects().Count(), 1);
    EXPECT_EQ(other.CallInt(o, QStringLiteral("ResultCode")), 0);
}

TEST_F(TcpServerTest, IdleConnectionIsClosedAndItsObjectsReleased)
{
    // The check runs far more often than the limit, so an idle connection is noticed soon after
    // its 300 ms are over.
    Server.Limits.IdleLimitMs = 300;
    Server.Limits.IdleCheckMs = 20;
    Listen();
    TDataBlockClient idle, busy;
    Connect(idle);
    Connect(busy);
    const int o = idle.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    // Takes the lock on purpose: the last step of the test can only get it if this connection's
    // object let go of it.
    EXPECT_EQ(idle.CallInt(o, QStringLiteral("LockPort"), {I4(Com)}), 0);
    // A half-sent block counts as idle too.
    busy.SendRaw(WireExample::GetIDCall.left(5));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(idle.WaitClosed(5000));
    EXPECT_TRUE(busy.WaitClosed(5000));
    // The bound is below 300 because the server's idle time starts with the last traffic, slightly
    // before this timer does.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_TRUE(WaitUntil([&] { return Server.Dispatcher()->Objects().Count() == 0; }));
    // Its lock went with its object.
    TDataBlockClient next;
    Connect(next);
    const int n = next.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(next.CallInt(n, QStringLiteral("LockPort"), {I4(Com)}), 0);
}

TEST_F(TcpServerTest, RefusedPeerIsClosedBeforeAnyCall)
{
    // Loopback is in neither entry, so the test's own client is the refused peer.
    Server.Peers = TPeerFilter(QStringLiteral("10.0.0.0/8; 192.168.1.5"));
    Listen();
    TDataBlockClient c;
    Connect(c);
    // The server may close before or after the bytes leave, so the send may succeed or throw. Both
    // are accepted, and the checks below decide.
    try {
        c.SendRaw(WireExample::CreateCall);
    } catch (const EClientError &) {
        // already closed: as good
    }
    EXPECT_TRUE(c.WaitClosed(3000));
    EXPECT_EQ(Server.Dispatcher()->Refused(), 1);
    EXPECT_EQ(Server.Dispatcher()->Objects().Count(), 0);

    // The filter itself.
    const struct
    {
        // An empty filter admits everyone, entries may be split by semicolon or comma, and an IPv4
        // address mapped into IPv6 is matched as IPv4.
        const char *filter;
        const char *peer;
        bool admitted;
    } cases[] = {
        {"", "203.0.113.7", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.0/8", "127.9.9.9", true},
        {"127.0.0.0/8", "::ffff:127.0.0.1", true},
        {"10.0.0.0/8,::1", "::1", true},
        {"10.0.0.0/8", "11.0.0.1", false},
        {"bogus", "127.0.0.1", false}, // a list that does not parse admits nobody
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPeerFilter(QString::fromLatin1(c.filter)).Admits(QHostAddress(QString::fromLatin1(c.peer))), c.admitted)
            << c.filter << " " << c.peer;
}

TEST_F(TcpServerTest, ConnectionsAboveTheCapAreClosed)
{
    Server.Limits.MaxConnections = 2;
    Listen();
    TDataBlockClient a, b, c;
    Connect(a);
    Connect(b);
    // A client can be connected before the server has counted it. Waiting here makes sure that c
    // is the third connection and not one of the first two.
    EXPECT_EQ(ConnectionsIs(2), 2);
    Connect(c);
    EXPECT_TRUE(c.WaitClosed(3000));
    EXPECT_EQ(a.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
    a.Close();
    // The place left by a must be free before d connects, or d would be turned away as c was.
    EXPECT_EQ(ConnectionsIs(1), 1);
    TDataBlockClient d;
    Connect(d);
    EXPECT_EQ(d.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
}

TEST_F(TcpServerTest, UpdateAsksOnlyWhenClientsWouldBeDropped)
{
    // Answers the dialogs in place of a user. Count tells how many questions were asked, and
    // PushButton supplies the reply to the next one.
    Dialogs::ScopedAnswerer answers;
    Listen();
    // The same settings: nothing happens.
    EXPECT_TRUE(Server.Update());
    TDataBlockClient a, b;
    Connect(a);
    Connect(b);
    EXPECT_EQ(ConnectionsIs(2), 2);
    EXPECT_TRUE(Server.Update());
    EXPECT_EQ(answers.Count(), 0);

    // Another port: No keeps everything.
    Server.SetPort(Port); // asked for 0 before
    // Kept to show that answering No leaves the very same dispatcher running, not an equal new
    // one.
    const TSocketDispatcher *before = Server.Dispatcher();
    answers.PushButton(IDNO);
    EXPECT_FALSE(Server.Update());
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().text, QStringLiteral("К серверу подключены клиенты и они будут отключены.\r\nВы уверены ?"));
    EXPECT_EQ(Server.Dispatcher(), before);
    // Also gives a an object, so the count of 0 after Yes shows that the restart released it.
    EXPECT_EQ(a.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);

    // Yes drops both and listens anew.
    answers.PushButton(IDYES);
    EXPECT_TRUE(Server.Update());
    EXPECT_TRUE(a.WaitClosed(3000));
    EXPECT_TRUE(b.WaitClosed(3000));
    EXPECT_TRUE(Server.Active());
    EXPECT_EQ(TObjectCounter::Process().Count(), 0);

    // Off with nobody connected: no question, nothing listens.
    const int port = Server.Dispatcher()->ListenPort();
    Server.SetEnabled(false);
    EXPECT_TRUE(Server.Update());
    // Still the two questions from before, one answered No and one Yes.
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_FALSE(Server.Active());
    TDataBlockClient late;
    EXPECT_THROW(late.ConnectTcp(Loopback, port), EClientError);
}

// A connection stuck in a device exchange: the listener closes at once and
// only then the stop reports that the connection did not end in time.
TEST_F(TcpServerTest, StopClosesTheListenerEvenWhenAConnectionHangs)
{
    Listen();
    TDataBlockClient c;
    Connect(c);
    const int o = c.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(c.CallInt(o, QStringLiteral("OpenPort"), {I4(Com), I4(6), I4(5000)}), 0);
    // The answer comes after 1800 ms, well within the 5000 ms the call allows, so the connection
    // stays busy while Stop runs.
    Device.LateAnswerMs = 1800;
    // Built and sent as raw bytes because the test must go on to Stop while the reply is still
    // outstanding.
    const QByteArray send = TDataBlockClient::InvokeBlock(
        o, 5, 1, {I4(5000), Str(QStringLiteral("10")), OutInt()}, true);
    c.SendRaw(send);
    // Stop may only be called once the command has reached the device. Earlier, the connection
    // might not be stuck yet.
    ASSERT_TRUE(Device.WaitFor([&] { return !Device.Commands().isEmpty(); }));

    QElapsedTimer t;
    t.start();
    try {
        Server.Stop();
        ADD_FAILURE() << "stopped";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Истек таймаут. Не удается закрыть COM вызов"));
    }
    // Less than the device's 1800 ms, which proves that Stop gave up by itself and did not simply
    // wait for the answer.
    EXPECT_LT(t.elapsed(), 1700);
    EXPECT_FALSE(Server.Active());
    TDataBlockClient late;
    EXPECT_THROW(late.ConnectTcp(Loopback, Port), EClientError);
    // The connection does end later, and its object goes with it, so nothing leaks into the next
    // test's process-wide count.
    EXPECT_TRUE(c.WaitClosed(5000));
    EXPECT_TRUE(WaitUntil([] { return TObjectCounter::Process().Count() == 0; }));
}

TEST_F(TcpServerTest, PortInUseAndPrivilegedPortGiveClearErrors)
{
    Listen();
    // Asks for the same address and port that Server already holds, so the bind must fail.
    TTCPServer second;
    second.Address = QHostAddress::LocalHost;
    second.SetPort(Port);
    second.SetEnabled(true);
    try {
        second.Update();
        ADD_FAILURE() << "bound twice";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Socket error: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("on API 'bind'"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(second.Active());

    // Root may bind low ports, so the second half would prove nothing. The skip returns here,
    // after the first half has run.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may bind any port";
    TTCPServer low;
    low.Address = QHostAddress::LocalHost;
    low.SetPort(211);
    low.SetEnabled(true);
    try {
        low.Update();
        ADD_FAILURE() << "bound port 211";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("below 1024"))) << e.Message().toStdString();
    }
}
