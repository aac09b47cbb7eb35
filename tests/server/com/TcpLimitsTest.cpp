// What one TCP host may take of the server: a share of the connection slots,
// and a bounded time to send a block once it has begun.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Registry.h"
#include "server/com/TCPServer.h"
#include "server/com/WireExampleClass.h"
#include "server/com/WireSession.h"

using namespace WireSession;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

class TcpLimitsTest : public ::testing::Test
{
protected:
    void Listen()
    {
        Server.Address = QHostAddress::LocalHost;
        Server.SetPort(0);
        Server.SetEnabled(true);
        ASSERT_TRUE(Server.Update());
        Port = Server.Dispatcher()->ListenPort();
    }

    TTCPServer Server;
    int Port = 0;
};

} // namespace

TEST_F(TcpLimitsTest, SlowConnectionsFromOneAddressLeaveOtherClientsServed)
{
    Listen(); // the default limits: 64 connections, 8 from one address
    ASSERT_EQ(Server.Limits.MaxConnections, 64);
    std::vector<std::unique_ptr<TDataBlockClient>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<TDataBlockClient>());
        slow.back()->ConnectTcp(Loopback, Port);
        slow.back()->SendRaw(WireExample::GetIDCall.left(5)); // and never the rest
    }
    // A connection is counted as accepted before it is refused.
    ASSERT_TRUE(WaitUntil([&] {
        return Server.Dispatcher()->Accepted() == 64 && Server.Dispatcher()->Refused() == 56;
    }));
    EXPECT_EQ(Server.ConnectionCount(), 8);
    // Accepted in the order they came: the first eight stay.
    for (int i = 8; i < 64; ++i)
        EXPECT_TRUE(slow[size_t(i)]->WaitClosed(2000)) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(slow[size_t(i)]->WaitClosed(20)) << i;

    // Another host is served; the slow one gets nothing more.
    TDataBlockClient other, again;
    other.ConnectTcp(Loopback, Port, QStringLiteral("127.0.0.2"));
    const int o = other.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    EXPECT_EQ(other.CallInt(o, QStringLiteral("AdminUnlockPorts")), 0);
    again.ConnectTcp(Loopback, Port);
    EXPECT_TRUE(again.WaitClosed(3000));

    // A slot the host gives up is its own again.
    slow.clear();
    ASSERT_TRUE(WaitUntil([&] { return Server.ConnectionCount() == 1; }));
    TDataBlockClient back;
    back.ConnectTcp(Loopback, Port);
    EXPECT_EQ(back.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
}

TEST_F(TcpLimitsTest, BlockThatStopsHalfwayClosesItsConnectionAfterTheLimit)
{
    Server.Limits.BlockLimitMs = 300; // the idle limit stays at 100 minutes
    Listen();
    TDataBlockClient stalled, quiet;
    stalled.ConnectTcp(Loopback, Port);
    quiet.ConnectTcp(Loopback, Port);
    const int o = stalled.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    ASSERT_EQ(Server.Dispatcher()->Objects().Count(), 1);
    QElapsedTimer t;
    t.start();
    stalled.SendRaw(TDataBlockClient::GetIDBlock(o, QStringLiteral("LockPort")).left(10));
    EXPECT_TRUE(stalled.WaitClosed(5000));
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_TRUE(WaitUntil([&] { return Server.Dispatcher()->Objects().Count() == 0; }));

    // Silence between blocks is not a stalled block.
    EXPECT_FALSE(quiet.WaitClosed(700));
    EXPECT_EQ(quiet.CreateObject(QStringLiteral("ZelmoLib.Zelmo")), 0);
    // A block sent in pieces within the limit is taken.
    const QByteArray block = TDataBlockClient::GetIDBlock(0, QStringLiteral("ResultCode"));
    quiet.SendRaw(block.left(3));
    quiet.SendRaw(block.mid(3));
    uint32_t sig = 0;
    QByteArray payload;
    EXPECT_TRUE(quiet.ReceiveBlock(sig, payload));
}

TEST(TransportSettingsTest, PerPeerCapAndBlockTimeComeFromTheTransportKey)
{
    const struct
    {
        int perPeer; // -1: value absent
        int blockSeconds;
        int wantPerPeer;
        qint64 wantBlockMs;
    } cases[] = {
        {-1, -1, 8, 30000},
        {3, 5, 3, 5000},
        {0, 0, 0, 30000}, // no per-peer cap; a block always has a limit
        {-4, -9, 8, 30000},
    };
    for (const auto &c : cases) {
        {
            TRegistry reg;
            reg.DeleteKey(QString::fromLatin1(TransportSettingsKey));
            ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(TransportSettingsKey), true));
            if (c.perPeer != -1)
                reg.WriteInteger(QStringLiteral("MaxConnectionsPerPeer"), c.perPeer);
            if (c.blockSeconds != -1)
                reg.WriteInteger(QStringLiteral("BlockTimeout"), c.blockSeconds);
        }
        TTransportSettings s;
        s.Load();
        const TListenerLimits l = s.Limits();
        EXPECT_EQ(l.MaxConnectionsPerPeer, c.wantPerPeer) << c.perPeer;
        EXPECT_EQ(l.BlockLimitMs, c.wantBlockMs) << c.blockSeconds;
        EXPECT_EQ(l.IdleLimitMs, qint64(100) * 60000);
    }
    TRegistry().DeleteKey(QString::fromLatin1(TransportSettingsKey));
}
