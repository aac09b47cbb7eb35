/*
 * Checks the everyday service side of the emulated register: serial number, clock, shift modes,
 * exchange status, registration of the fiscal storage and the choice of a TCP host. Most of these
 * are small state machines, so the order of calls within a test matters: a step is first tried too
 * early and refused, then made in its turn. The driver supplies the request and the code, while
 * Register() sets the starting state and shows what was really changed. One Drv serves a whole
 * test and keeps its properties from step to step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatorServiceTest : public KelvoEnvTest
{
protected:
    // Reads the table from the register itself, past the driver, so the check does not depend on
    // ReadTable or disturb the driver's properties.
    QString FSTableText(int field) const { return Register()->TableValue(14, 1, field).toString(); }

    TKelvo Drv;
};

} // namespace

TEST_F(EmulatorServiceTest, SerialNumberIsWrittenOnce)
{
    ASSERT_EQ(Drv.ReadSerialNumber(), 0);
    EXPECT_EQ(Drv.SerialNumber.value(), QStringLiteral("0012345678"));
    EXPECT_EQ(FSTableText(1), QStringLiteral("0012345678"));
    // The number is well formed, so the refusal is for the one already entered.
    Drv.SerialNumber = QStringLiteral("5555");
    EXPECT_EQ(Drv.SetSerialNumber(), 125);
    EXPECT_EQ(Drv.ResultCodeDescription.value(), QStringLiteral("Заводской номер уже введен"));
    EXPECT_EQ(Register()->Serial(), QStringLiteral("0012345678"));

    // Zeros count as no number: bad input is refused, then one write holds.
    Register()->SetSerial(QStringLiteral("0000000000"));
    // In turn: empty, a character that is no digit, nothing but zeros, and 21 digits, which is too
    // long.
    for (const char *bad : {"", "12a4", "0000", "123456789012345678901"}) {
        Drv.SerialNumber = QString::fromLatin1(bad);
        EXPECT_EQ(Drv.SetSerialNumber(), 51) << bad;
    }
    Drv.SerialNumber = QStringLiteral("1234567890");
    ASSERT_EQ(Drv.SetSerialNumber(), 0);
    // Emptied so that the value checked next must come from the register and not from the
    // assignment above.
    Drv.SerialNumber = QString();
    ASSERT_EQ(Drv.ReadSerialNumber(), 0);
    EXPECT_EQ(Drv.SerialNumber.value(), QStringLiteral("1234567890"));
    EXPECT_EQ(FSTableText(1), QStringLiteral("1234567890"));
    Drv.SerialNumber = QStringLiteral("42");
    EXPECT_EQ(Drv.SetSerialNumber(), 125);
}

TEST_F(EmulatorServiceTest, StatusGivesTheClockAndTheSoftwareVersion)
{
    const QDateTime clock(QDate(2024, 3, 1), QTime(12, 34, 56, 700));
    // The true stops the clock at this moment, which lets the test compare exact values.
    Register()->SetClock(clock, true);
    Register()->SetSoftVersion(QStringLiteral("A.7"));
    ASSERT_EQ(Drv.GetECRStatus(), 0);
    EXPECT_EQ(Drv.ECRSoftVersion.value(), QStringLiteral("A.7"));
    // Date carries whole days and Time the fraction of a day, so their sum is the full moment.
    const double date = Drv.Date, time = Drv.Time;
    EXPECT_EQ(date, std::floor(date));
    EXPECT_LT(time, 1.0);
    // Whole seconds, as a device counts them.
    EXPECT_EQ(TDateTimeToDateTime(date + time), QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56)));

    // A running clock keeps its distance from the computer's.
    Register()->SetClock(QDateTime::currentDateTime().addSecs(-3600));
    ASSERT_EQ(Drv.GetECRStatus(), 0);
    // The clock is 3600 seconds behind. The window around that allows for the dropped fraction of
    // a second and for the time the call itself takes.
    const qint64 behind = TDateTimeToDateTime(double(Drv.Date) + double(Drv.Time)).secsTo(QDateTime::currentDateTime());
    EXPECT_GE(behind, 3599);
    EXPECT_LE(behind, 3602);
}

TEST_F(EmulatorServiceTest, DateNeedsItsConfirmationAndTimeSetsTheClock)
{
    Register()->SetClock(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)), true);
    const TDateTime wanted = DateTimeToTDateTime(QDateTime(QDate(2025, 7, 15), QTime(18, 20, 30)));
    Drv.Date = wanted;
    EXPECT_EQ(Drv.ConfirmDate(), 51); // nothing set yet
    ASSERT_EQ(Drv.SetDate(), 0);
    EXPECT_EQ(Register()->Clock().date(), QDate(2024, 3, 1)); // not before the confirmation
    // One day off: the confirmation must repeat the date that was set. The mismatch does not
    // discard the waiting date, since the right one is then accepted without another SetDate.
    Drv.Date = wanted + 1;
    EXPECT_EQ(Drv.ConfirmDate(), 51);
    Drv.Date = wanted;
    ASSERT_EQ(Drv.ConfirmDate(), 0);
    // Confirming changes the date alone; the clock still says 10:00 until SetTime.
    EXPECT_EQ(Register()->Clock(), QDateTime(QDate(2025, 7, 15), QTime(10, 0, 0)));
    Drv.Time = wanted;
    ASSERT_EQ(Drv.SetTime(), 0);
    EXPECT_EQ(Register()->Clock(), QDateTime(QDate(2025, 7, 15), QTime(18, 20, 30)));
}

TEST_F(EmulatorServiceTest, ShiftClosingAndReceiptCancelFollowTheMode)
{
    // A report with cleaning closes the shift from modes 2 and 3 and leaves mode 4. A receipt can
    // be cancelled in mode 8 and the register returns to mode 2. Elsewhere the answer is 115 and
    // the mode stays.
    struct Case
    {
        int mode;
        KelvoOp op;
        int code;
        int modeAfter;
    } cases[] = {
        {2, KelvoOp::PrintReportWithCleaning, 0, 4},
        {3, KelvoOp::PrintReportWithCleaning, 0, 4},
        {4, KelvoOp::PrintReportWithCleaning, 115, 4},
        {8, KelvoOp::PrintReportWithCleaning, 115, 8},
        {8, KelvoOp::SysAdminCancelCheck, 0, 2},
        {4, KelvoOp::SysAdminCancelCheck, 115, 4},
        {2, KelvoOp::SysAdminCancelCheck, 115, 2},
    };
    for (const Case &c : cases) {
        // Set for each case, since the one before may have moved the register to another mode.
        Register()->SetMode(c.mode, 0);
        EXPECT_EQ(Drv.Execute(c.op), c.code) << c.mode << KelvoOpName(c.op);
        EXPECT_EQ(Register()->Mode(), c.modeAfter) << c.mode << KelvoOpName(c.op);
    }
    // Cancelling a receipt takes the administrator's password.
    Register()->SetMode(8, 0);
    // This command reads its own password property; Password plays no part in the refusal.
    Drv.SysAdminPassword = 1;
    EXPECT_EQ(Drv.SysAdminCancelCheck(), 79);
    // The refused cancel leaves the receipt open.
    EXPECT_EQ(Register()->Mode(), 8);
    EXPECT_EQ(Drv.WaitForPrinting(), 0);
}

TEST_F(EmulatorServiceTest, ExchangeStatusGivesTheUnsentCount)
{
    ASSERT_EQ(Drv.FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(Drv.MessageCount, 0);
    // The count is asked for again after this change, so the driver must not keep the earlier
    // zero.
    Register()->SetMessageCount(3);
    ASSERT_EQ(Drv.FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(Drv.MessageCount, 3);
}

TEST_F(EmulatorServiceTest, RegistrationReportsFollowTheStorageState)
{
    auto reg = Register();
    EXPECT_FALSE(reg->FNRegistered());
    EXPECT_EQ(Drv.FNCancelDocument(), 2); // nothing open
    EXPECT_EQ(Drv.ResultCodeDescription.value(), QStringLiteral("Другое состояние ФН"));
    EXPECT_EQ(Drv.FNBuildReregistrationReport(), 2); // not registered yet

    // Begun and cancelled: no document, nothing registered.
    Drv.ReportTypeInt = 2;
    EXPECT_EQ(Drv.FNBeginRegistrationReport(), 2);
    // A storage that was not registered before takes type 0 and refuses type 2.
    Drv.ReportTypeInt = 0;
    ASSERT_EQ(Drv.FNBeginRegistrationReport(), 0);
    EXPECT_EQ(reg->FNOpenDocument(), 1);
    EXPECT_EQ(Drv.FNBeginRegistrationReport(), 2); // one document at a time
    ASSERT_EQ(Drv.FNCancelDocument(), 0);
    EXPECT_EQ(reg->FNOpenDocument(), 0);

    // A shift that is open refuses the report.
    reg->SetMode(2, 0);
    // Both the begin and the build look at the shift, so neither can be used to get round it.
    EXPECT_EQ(Drv.FNBeginRegistrationReport(), 115);
    EXPECT_EQ(Drv.FNBuildRegistrationReport(), 115);
    reg->SetMode(4, 0);

    // These details are taken up by the report, and two of them then show in fields 2 and 3 of
    // table 14.
    Drv.INN = QStringLiteral("7707083893");
    Drv.KKTRegistrationNumber = QStringLiteral("0000000001000013");
    Drv.TaxType = 3;
    Drv.WorkMode = 4;
    ASSERT_EQ(Drv.FNBeginRegistrationReport(), 0);
    ASSERT_EQ(Drv.FNBuildRegistrationReport(), 0);
    EXPECT_TRUE(reg->FNRegistered());
    EXPECT_EQ(reg->FNRegistrationCount(), 1);
    // The build closes the document it was given, so the next report can begin.
    EXPECT_EQ(reg->FNOpenDocument(), 0);
    EXPECT_EQ(FSTableText(2), QStringLiteral("7707083893"));
    EXPECT_EQ(FSTableText(3), QStringLiteral("0000000001000013"));
    EXPECT_EQ(Drv.FNBuildRegistrationReport(), 2); // registered already

    // A change of the user's details, begun by the build itself.
    Drv.RegistrationReasonCode = 3;
    Drv.TaxType = 1;
    ASSERT_EQ(Drv.FNBuildReregistrationReport(), 0);
    EXPECT_EQ(reg->FNRegistrationCount(), 2);
    const FNRegistration last = reg->FNLastRegistration();
    // The record holds the values of this second report: tax type 1 has replaced 3, and the
    // document is number 2.
    EXPECT_EQ(last.reasonCode, 3);
    EXPECT_EQ(last.taxType, 1);
    EXPECT_EQ(last.documentNumber, 2);

    // A new storage: registered from the start again.
    reg->ReplaceFN();
    Drv.ReportTypeInt = 2;
    EXPECT_EQ(Drv.FNBeginRegistrationReport(), 2);
    // For a replaced storage type 1 is accepted, while type 2 is still refused because the new one
    // has no registration yet.
    Drv.ReportTypeInt = 1;
    ASSERT_EQ(Drv.FNBeginRegistrationReport(), 0);
    ASSERT_EQ(Drv.FNBuildRegistrationReport(), 0);
    // The count belongs to the storage: it was 2 and starts over at 1.
    EXPECT_EQ(reg->FNRegistrationCount(), 1);
}

TEST_F(EmulatorServiceTest, TcpHostIsTheComputerNameWithoutUseIPAddress)
{
    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("10.0.0.5"), 7779));
    Drv.ConnectionType = 6;
    // No register is placed at this address; the one on the bench answers to the ComputerName set
    // next. The failure below thus shows that IPAddress is used by default.
    Drv.IPAddress = QStringLiteral("10.0.0.9");
    Drv.ComputerName = QStringLiteral("10.0.0.5");
    Drv.TCPPort = 7779;
    EXPECT_EQ(Drv.GetECRStatus(), KELVO_E_NOLINK);
    Drv.UseIPAddress = false;
    EXPECT_EQ(Drv.GetECRStatus(), 0);
}
