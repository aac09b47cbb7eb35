/*
 * Checks what a search for registers depends on: which port and rate lead to a lock, an answer or
 * silence, how long these take, and what a connection fills in. Tests change the shared Bench or
 * the default register, then look at them through a TKelvo.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

// What the wizard's search and TCP pages need of the bench and the register.
class SearchSupportTest : public KelvoEnvTest
{
protected:
    // The last argument is the driver's code for a rate, not the rate in baud.
    static void Serial(TKelvo &drv, int com, int code)
    {
        drv.ConnectionType = 0;
        drv.ComNumber = com;
        drv.BaudRate = code;
    }
};

TEST_F(SearchSupportTest, PortLocksNeedThePortNotTheRate)
{
    // Adds a register on port 3 at rate code 5, next to the default one on port 1.
    Bench::Instance().Place(BenchConnection::Serial(3, 5));
    TKelvo drv;
    const struct
    {
        int com, code, lock, metrics;
    } cases[] = {
        {3, 5, 0, 0},   // the register's own rate
        {3, 6, 0, -1},  // another rate: the port locks, the register is silent
        {4, 5, -1, -1}, // no port
    };
    for (const auto &c : cases) {
        Serial(drv, c.com, c.code);
        EXPECT_EQ(drv.LockPort(), c.lock) << c.com << " " << c.code;
        EXPECT_EQ(drv.GetDeviceMetrics(), c.metrics) << c.com << " " << c.code;
        // Unlocking succeeds only where the lock did.
        EXPECT_EQ(drv.UnlockPort(), c.lock);
        // Each row must start unconnected, with its own port and rate.
        drv.Disconnect();
    }
}

TEST_F(SearchSupportTest, WrongRateSilenceAndCommandTimeTakeAtLeastTheirTime)
{
    Bench::Instance().SetWrongRateSilence(30);
    TKelvo drv;
    Serial(drv, 1, 2); // the default register listens at code 6
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(drv.GetDeviceMetrics(), -1);
    // Only a lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(timer.elapsed(), 30);

    Register()->SetCommandTime(25);
    Serial(drv, 1, 6);
    timer.restart();
    EXPECT_EQ(drv.GetDeviceMetrics(), 0);
    EXPECT_GE(timer.elapsed(), 25);
    Register()->SetCommandTime(0);
}

TEST_F(SearchSupportTest, ConnectingFillsTheModelAndStatusTheFirmwareDate)
{
    Register()->SetSoftDate(QDate(2018, 10, 23));
    Register()->SetDeviceMetricsCode(115);
    TKelvo drv;
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(QString(drv.UDescription), QStringLiteral("ККТ-Эмулятор"));
    EXPECT_EQ(int(drv.UModel), 19);
    EXPECT_EQ(TDateTimeToDateTime(drv.ECRSoftDate), QDateTime(QDate(2018, 10, 23), QTime(0, 0)));
    // A positive metrics code still fills the metrics.
    drv.Disconnect();
    EXPECT_EQ(drv.GetDeviceMetrics(), 115);
    EXPECT_EQ(QString(drv.UDescription), QStringLiteral("ККТ-Эмулятор"));
}

TEST_F(SearchSupportTest, SerialPlacementsOnePerComNumber)
{
    Bench &bench = Bench::Instance();
    bench.Place(BenchConnection::Serial(5, 2));
    bench.Place(BenchConnection::Serial(5, 6));
    bench.Place(BenchConnection::Serial(2, 6));
    bench.Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7778));
    QList<int> numbers;
    for (const BenchConnection &c : bench.SerialPlacements())
        numbers.append(c.comNumber);
    // Port 5 was placed twice and counts once, port 1 is the default register, and the TCP
    // placement is left out. The list comes sorted, not in placing order.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 5}));
}
