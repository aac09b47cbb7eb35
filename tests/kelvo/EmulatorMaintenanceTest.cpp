/*
 * Covers the service commands of the emulated register: passwords, reboot, device search, resets,
 * drawer, presenter and tokens. Each test puts the register or the bench into a state, runs a
 * driver command and checks the code, then asks for a status or looks at the register to see the
 * effect. Several commands depend on the mode or on a model parameter, so the same call is made
 * before and after that is changed.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatorMaintenanceTest : public KelvoEnvTest
{
protected:
    bool Flag(int bit) const { return (Register()->Status().ecrFlags >> bit) & 1; }

    TKelvo Drv;
};

TEST_F(EmulatorMaintenanceTest, ServiceCentrePasswordNeedsTheOldOne)
{
    Drv.SCPassword = 5;
    Drv.NewSCPassword = 1234;
    EXPECT_EQ(Drv.SetSCPassword(), 79);
    // The register starts with 0 as its old password, so from here the new value is what decides.
    // Eight digits are the most it takes: 99999999 passes and 100000000 does not.
    Drv.SCPassword = 0;
    Drv.NewSCPassword = 100000000; // nine digits
    EXPECT_EQ(Drv.SetSCPassword(), 51);
    Drv.NewSCPassword = 99999999;
    ASSERT_EQ(Drv.SetSCPassword(), 0);
    EXPECT_EQ(Register()->SCPassword(), 99999999);
    Drv.NewSCPassword = 1;
    EXPECT_EQ(Drv.SetSCPassword(), 79); // the old one is gone
}

TEST_F(EmulatorMaintenanceTest, RebootDropsTheLinkUntilTheNextConnect)
{
    ASSERT_EQ(Drv.RebootKKT(), 0);
    EXPECT_EQ(Drv.GetECRStatus(), -1);
    EXPECT_FALSE(Drv.Connected.value());
    // A second command fails as well: commands do not bring the link back by themselves, and it
    // takes the Connect below.
    EXPECT_EQ(Drv.Beep(), -1);
    ASSERT_EQ(Drv.Connect(), 0);
    EXPECT_EQ(Drv.GetECRStatus(), 0);
}

TEST_F(EmulatorMaintenanceTest, SearchFindsTheLowestPortAtItsRate)
{
    Bench &bench = Bench::Instance();
    bench.Clear();
    bench.Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7778));
    // A register on TCP does not count for the search. After the failure the port and rate read 1
    // and 6.
    EXPECT_EQ(Drv.FindDevice(), -1);
    EXPECT_EQ(int(Drv.ComNumber), 1);
    EXPECT_EQ(int(Drv.BaudRate), 6);

    // Port 5 is placed before port 2, so finding 2 shows that the port number decides and not the
    // order of placing.
    bench.Place(BenchConnection::Serial(5, 3));
    auto second = bench.Place(BenchConnection::Serial(2, 8));
    second->SetModelParam(32, 77);
    ASSERT_EQ(Drv.FindDevice(), 0);
    EXPECT_EQ(int(Drv.ComNumber), 2);
    EXPECT_EQ(int(Drv.BaudRate), 8);
    // The search leaves its port and rate in the properties, so this call reaches the register
    // just found, the one marked with 77.
    ASSERT_EQ(Drv.GetDeviceMetrics(), 0);
    EXPECT_EQ(int(Drv.UModel), 77);

    // A rate outside the table is found at the code that gives it.
    bench.Clear();
    bench.Place(BenchConnection::Serial(4, 42));
    ASSERT_EQ(Drv.FindDevice(), 0);
    EXPECT_EQ(int(Drv.BaudRate), 1);
}

TEST_F(EmulatorMaintenanceTest, ClearingAndResetsNeedAClosedShift)
{
    Register()->SetCashRegister(3, QStringLiteral("Наличность"), Currency(500));
    Register()->SetTableValue(1, 1, 4, 3);
    Register()->SetMode(2, 0);
    // Both commands share a signature, so one loop calls them through member pointers.
    for (int (TKelvo::*op)() : {&TKelvo::ResetSummary, &TKelvo::ResetSettings})
        EXPECT_EQ((Drv.*op)(), 115);

    Register()->SetMode(4, 0);
    // Clears the sum but keeps the register's name and the table values. ResetSettings below does
    // the other part: field 4 goes from 3 back to 8, while the serial number stays.
    ASSERT_EQ(Drv.ResetSummary(), 0);
    Drv.RegisterNumber = 3;
    ASSERT_EQ(Drv.GetCashReg(), 0);
    EXPECT_EQ(Drv.ContentsOfCashRegister.value(), Currency());
    EXPECT_EQ(Drv.NameCashReg.value(), QStringLiteral("Наличность"));
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 3);

    Register()->SetSerial(QStringLiteral("0099"));
    ASSERT_EQ(Drv.ResetSettings(), 0);
    EXPECT_EQ(Register()->TableValue(1, 1, 4).toInt(), 8);
    EXPECT_EQ(Register()->Serial(), QStringLiteral("0099"));

    // EEPROM set-up is for registers without a fiscal storage.
    EXPECT_EQ(Drv.InitEEPROM(), 55);
    // With parameter 71 off the same call goes through.
    Register()->SetModelParam(71, false);
    EXPECT_EQ(Drv.InitEEPROM(), 0);
}

TEST_F(EmulatorMaintenanceTest, DrawerAndPointPositionShowInTheStatus)
{
    Drv.DrawerNumber = 2;
    EXPECT_EQ(Drv.OpenDrawer(), 51);
    Drv.DrawerNumber = 1;
    ASSERT_EQ(Drv.OpenDrawer(), 0);
    ASSERT_EQ(Drv.GetECRStatus(), 0);
    EXPECT_TRUE(Drv.IsDrawerOpen.value());

    for (bool two : {false, true}) {
        Drv.PointPosition = two;
        ASSERT_EQ(Drv.SetPointPosition(), 0);
        // The property is turned to the opposite value, so the check passes only if the status
        // call fills it in.
        Drv.PointPosition = !two;
        ASSERT_EQ(Drv.GetShortECRStatus(), 0);
        EXPECT_EQ(Drv.PointPosition.value(), two);
    }
    Register()->SetMode(2, 0);
    EXPECT_EQ(Drv.SetPointPosition(), 115);
}

TEST_F(EmulatorMaintenanceTest, PresenterCommandsMoveThePaper)
{
    for (int (TKelvo::*op)() : {&TKelvo::OutputReceipt, &TKelvo::OpenScreen, &TKelvo::CloseScreen})
        EXPECT_EQ((Drv.*op)(), 55);

    // Parameter 18 gives the model its presenter; without it the three commands above answer 55.
    Register()->SetModelParam(18, true);
    const struct
    {
        int type;
        bool in, out;
    } cases[] = {{1, true, false}, {0, false, true}, {2, true, true}};
    // The cases run on one register, so they also show a flag going off again: PresenterIn is set
    // by type 1 and cleared by type 0.
    for (const auto &c : cases) {
        Drv.ReceiptOutputType = c.type;
        ASSERT_EQ(Drv.OutputReceipt(), 0) << c.type;
        ASSERT_EQ(Drv.GetECRStatus(), 0);
        EXPECT_EQ(Drv.PresenterIn.value(), c.in) << c.type;
        EXPECT_EQ(Drv.PresenterOut.value(), c.out) << c.type;
    }
    Drv.ReceiptOutputType = 3;
    EXPECT_EQ(Drv.OutputReceipt(), 51);

    ASSERT_EQ(Drv.OpenScreen(), 0);
    EXPECT_TRUE(Register()->ScreenOpen());
    ASSERT_EQ(Drv.CloseScreen(), 0);
    EXPECT_FALSE(Register()->ScreenOpen());
}

TEST_F(EmulatorMaintenanceTest, EveryTokenIsNew)
{
    ASSERT_EQ(Drv.GenerateMonoToken(), 0);
    // Copied, because the next call overwrites the property.
    const QString first = Drv.Token;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(Register()->LastToken(), first);
    ASSERT_EQ(Drv.GenerateMonoToken(), 0);
    EXPECT_NE(Drv.Token.value(), first);
}

} // namespace
