/*
 * Checks that the emulated register's network tables and its reachability over TCP agree. One
 * driver reads and writes the tables through Read and Write, while StatusAt opens a separate TCP
 * instance to see whether a register answers at an address. Table 16 holds the DHCP switch, its
 * state and the addresses, one octet to a field; table 21 holds the port.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

using EmulatedNetworkTest = KelvoEnvTest;

// EXPECT_EQ is used because gtest's ASSERT macros return without a value and do not compile in a
// function returning int. After a failed read the returned value means nothing.
int Read(TKelvo &drv, int table, int field)
{
    drv.TableNumber = table;
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    EXPECT_EQ(drv.ReadTable(), 0);
    return drv.ValueOfFieldInteger;
}

int Write(TKelvo &drv, int table, int field, int value)
{
    drv.TableNumber = table;
    drv.RowNumber = 1;
    drv.FieldNumber = field;
    drv.ValueOfFieldInteger = value;
    return drv.WriteTable();
}

// A TCP instance aimed at address:port.
int StatusAt(const QString &address, int port)
{
    TKelvo remote;
    remote.ConnectionType = 6;
    remote.UseIPAddress = false;
    remote.ComputerName = address;
    remote.TCPPort = port;
    return remote.GetECRStatus();
}

} // namespace

TEST_F(EmulatedNetworkTest, TablesInTheirLayout)
{
    TKelvo drv;
    drv.Password = Register()->AdminPassword();
    EXPECT_EQ(Read(drv, 16, 1), 1);
    EXPECT_EQ(Read(drv, 16, 2), 10);
    const int gateway[] = {192, 168, 137, 1};
    const int mask[] = {255, 255, 255, 0};
    // Four fields make an address: 7 to 10 the gateway, 11 to 14 the mask.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Read(drv, 16, 7 + i), gateway[i]);
        EXPECT_EQ(Read(drv, 16, 11 + i), mask[i]);
    }
    EXPECT_EQ(Read(drv, 16, 24), 1080);
    EXPECT_EQ(Read(drv, 21, 4), 7778);
    // The Wi-Fi name and password are text, the port two bytes.
    drv.TableNumber = 21;
    drv.FieldNumber = 8;
    ASSERT_EQ(drv.GetFieldStruct(), 0);
    EXPECT_TRUE(drv.FieldType);
    drv.FieldNumber = 4;
    ASSERT_EQ(drv.GetFieldStruct(), 0);
    EXPECT_EQ(drv.MAXValueOfField, 65535);
    drv.TableNumber = 22;
    drv.FieldNumber = 2;
    ASSERT_EQ(drv.GetFieldStruct(), 0);
    EXPECT_TRUE(drv.FieldType);
}

TEST_F(EmulatedNetworkTest, DhcpStateReachesTenAfterTheSetReads)
{
    // The lease must be set before 0 is written to field 1, which starts the wait. With a count of
    // 2, the first two reads of field 2 give 3 and the third gives 10; only then do fields 3 to 6
    // hold 10.0.0.9.
    Register()->SetDhcpLease(2, {10, 0, 0, 9}, 3);
    TKelvo drv;
    drv.Password = Register()->AdminPassword();
    ASSERT_EQ(Write(drv, 16, 1, 0), 0);
    // No address yet: nobody answers at the old one.
    EXPECT_NE(StatusAt(QStringLiteral("192.168.137.111"), 7778), 0);
    EXPECT_EQ(Read(drv, 16, 2), 3);
    EXPECT_EQ(Read(drv, 16, 2), 3);
    EXPECT_EQ(Read(drv, 16, 2), 10);
    EXPECT_EQ(Read(drv, 16, 3), 10);
    EXPECT_EQ(Read(drv, 16, 6), 9);
    EXPECT_EQ(StatusAt(QStringLiteral("10.0.0.9"), 7778), 0);

    // Writing 0 again starts a new wait; a lease that never comes stays at 3.
    Register()->SetDhcpLease(-1, {10, 0, 0, 9}, 3);
    ASSERT_EQ(Write(drv, 16, 1, 0), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Read(drv, 16, 2), 3);
}

TEST_F(EmulatedNetworkTest, AnswersAtTheAddressItsTablesHold)
{
    TKelvo drv;
    drv.Password = Register()->AdminPassword();
    EXPECT_EQ(StatusAt(QStringLiteral("192.168.137.111"), 7778), 0);
    // Field 6 is the last octet, so the address moves from 111 to 120, and the next write moves
    // the port. Both take effect at once, while drv itself can still write.
    ASSERT_EQ(Write(drv, 16, 6, 120), 0);
    ASSERT_EQ(Write(drv, 21, 4, 7790), 0);
    EXPECT_EQ(StatusAt(QStringLiteral("192.168.137.111"), 7778), -1);
    EXPECT_EQ(StatusAt(QStringLiteral("192.168.137.120"), 7790), 0);
    // With the cable out, even the right address and port give -1.
    Register()->SetNetworkCable(false);
    EXPECT_EQ(StatusAt(QStringLiteral("192.168.137.120"), 7790), -1);
    Register()->SetNetworkCable(true);

    // An explicit placement comes first.
    auto other = Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("192.168.137.120"), 7790));
    EXPECT_EQ(Bench::Instance().At(BenchConnection::Tcp(QStringLiteral("192.168.137.120"), 7790)), other);
}
