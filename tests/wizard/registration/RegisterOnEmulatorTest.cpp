/*
 * Runs the same registration against an emulated register and checks what the register holds
 * afterwards, not the calls made. The fixture fills P, RegisterDevice works through the default
 * driver, and Register() gives the test direct access to the tables, the storage and the faults to
 * inject. Tests build on the state left by earlier steps, so a storage has to be replaced before
 * it can take a first registration again. The last test reads the stored values back through the
 * driver and prints them as a slip.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "support/ErrorOf.h"
#include "support/kelvo/KelvoEnv.h"
#include "wizard/registration/RegParams.h"
#include "wizard/registration/Slip.h"
#include "wizard/registration/untDriver.h"

namespace {

// The wizard's registration on the emulated register at the default
// connection.
class RegisterOnEmulatorTest : public KelvoEnvTest
{
protected:
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        // A driver left from elsewhere would bypass the emulator; the empty factory brings back
        // the default one.
        FreeDriver();
        SetDriverFactory({});
        // A pause of 1 ms keeps the repeated steps quick.
        SetBusyStepTiming(2000, 1);
        P.FirstTime = true;
        P.OFDEnabled = true;
        P.FFD = 4;
        P.INN = QStringLiteral("7707083893");
        P.RNM = QStringLiteral("0000000001000013");
        P.User = QStringLiteral("ООО Ромашка");
        P.Cashier = QStringLiteral("Иванов");
        P.Address = QStringLiteral("Москва");
        P.PayPlace = QStringLiteral("Магазин");
        P.SenderEmail = QStringLiteral("a@b.ru");
        P.TaxOfficeURL = QStringLiteral("www.nalog.ru");
        P.OFDName = QStringLiteral("ОФД");
        P.OFDUrl = QStringLiteral("ofd.ru");
        P.OFDINN = QStringLiteral("7830002293");
        P.OFDServer = QStringLiteral("k-server.ofd.ru");
        P.OFDPort = 7790;
        P.ServerKM = QStringLiteral("km.example");
        P.PortKM = 8080;
        P.TaxSystem = 0b000011;
        P.WorkMode = 0b00000100;
        P.WorkModeEx = 0b00010000;
        P.Agent = 0;
        P.AutomatNumber = QStringLiteral("A-42");
        P.ReasonCode = 3;
        P.ReasonCodesEx = 0x80000002u;
    }
    void TearDown() override
    {
        // The driver is released while the emulated register it talks to is still there.
        FreeDriver();
        SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
        KelvoEnvTest::TearDown();
    }

    // Row 1 of a device table; logical tables 18, 19 and 24 by the model's numbers.
    QVariant Value(int table, int field) const
    {
        // Table 18 is looked up under parameter 72, 19 under 73 and 24 under 75; 0 leaves the
        // number as it is, as for table 17.
        const int param = table == 18 ? 72 : table == 19 ? 73 : table == 24 ? 75 : 0;
        if (param)
            table = Register()->ModelParam(param).toInt();
        return Register()->TableValue(table, 1, field);
    }

    TRegParams P;
};

} // namespace

TEST_F(RegisterOnEmulatorTest, RegistrationThenReRegistration)
{
    P.RegisterDevice();
    auto reg = Register();
    EXPECT_TRUE(reg->FNRegistered());
    EXPECT_EQ(reg->FNRegistrationCount(), 1);
    // No document is left open after a successful report.
    EXPECT_EQ(reg->FNOpenDocument(), 0);
    FNRegistration last = reg->FNLastRegistration();
    EXPECT_EQ(last.inn, P.INN);
    EXPECT_EQ(last.rnm, P.RNM);
    // Two tax systems, 0b000011, make 3.
    EXPECT_EQ(last.taxType, 3);
    EXPECT_EQ(last.workMode, 4);

    // What the register keeps in its tables.
    EXPECT_EQ(Value(17, 17).toInt(), 4);
    // Field 3 does not repeat the format number: it holds 2 while field 17 holds 4.
    EXPECT_EQ(Value(17, 3).toInt(), 2);
    const QStringList texts = {P.User, P.Cashier, P.Address, P.OFDName, P.OFDUrl,
                               P.OFDINN, P.TaxOfficeURL, P.PayPlace, P.SenderEmail};
    // Fields 7 to 15 match positions 0 to 8 of the list, so field 10 is compared with texts[3],
    // the OFD name.
    for (int f = 7; f <= 15; ++f)
        EXPECT_EQ(Value(18, f).toString(), texts[f - 7]) << f;
    EXPECT_EQ(Value(18, 2).toString(), P.INN);
    EXPECT_EQ(Value(18, 3).toString(), P.RNM);
    EXPECT_EQ(Value(18, 21).toInt(), 0b00010000);
    EXPECT_FALSE(Value(18, 16).isValid()); // the agent flags only for format 1.05
    EXPECT_FALSE(Value(18, 22).isValid()); // no reasons in a registration
    EXPECT_EQ(Value(24, 1).toString(), QStringLiteral("A-42"));
    EXPECT_EQ(Value(19, 1).toString(), P.OFDServer);
    EXPECT_EQ(Value(19, 2).toInt(), 7790);
    EXPECT_EQ(Value(19, 5).toString(), P.ServerKM);
    EXPECT_EQ(Value(19, 6).toInt(), 8080);

    // Re-registration without a new storage: a change of the user's details.
    P.FirstTime = false;
    P.NewFN = false;
    P.User = QStringLiteral("ООО Лютик");
    P.RegisterDevice();
    EXPECT_EQ(reg->FNRegistrationCount(), 2);
    // The variable is a separate object, so it must be fetched again to see the second
    // registration.
    last = reg->FNLastRegistration();
    EXPECT_EQ(last.reasonCode, 3);
    // The second document on the same storage, the first being the registration report.
    EXPECT_EQ(last.documentNumber, 2);
    EXPECT_EQ(Value(18, 7).toString(), QStringLiteral("ООО Лютик"));
    EXPECT_EQ(uint32_t(Value(18, 22).toInt()), 0x80000002u);

    // With a new storage the report is a registration report of the new one.
    reg->ReplaceFN();
    P.NewFN = true;
    P.ReasonCode = 2;
    P.RegisterDevice();
    EXPECT_TRUE(reg->FNRegistered());
    // The count belongs to the storage: it was 2 before the replacement and starts again at 1.
    EXPECT_EQ(reg->FNRegistrationCount(), 1);
}

TEST_F(RegisterOnEmulatorTest, RefusedReportsAreCancelledAndShown)
{
    // A registration on a storage that is registered already.
    Register()->SetFNRegistered(FNRegistration{P.INN, P.RNM, 1, 0, 0, 1, {}});
    // The refusal must leave the earlier registration in place, so the count stays at 1.
    EXPECT_EQ(ErrorOf([this] { P.RegisterDevice(); }), QStringLiteral("Ошибка 2, Другое состояние ФН"));
    EXPECT_EQ(Register()->FNRegistrationCount(), 1);

    // A tag the register refuses after the report was begun: the open
    // document is cancelled.
    Register()->ReplaceFN();
    // Without a cashier INN there might be no tag to send, and the failure set up next would have
    // nothing to hit.
    P.CashierINN = QStringLiteral("500100732259");
    Register()->FailNext(KelvoOp::FNSendTag, 51);
    EXPECT_EQ(ErrorOf([this] { P.RegisterDevice(); }), QStringLiteral("Ошибка 51, Некорректный параметр в команде"));
    // The fault came after the report was begun, so both the closed document and the unregistered
    // storage have to be checked.
    EXPECT_EQ(Register()->FNOpenDocument(), 0);
    EXPECT_FALSE(Register()->FNRegistered());
}

TEST_F(RegisterOnEmulatorTest, BusyRegisterIsAskedAgain)
{
    // Two busy answers at the beginning and three at the end, both codes, fit well within the 2000
    // ms limit.
    Register()->FailNext(KelvoOp::FNBeginRegistrationReport, 80, 2);
    Register()->FailNext(KelvoOp::FNBuildRegistrationReport, 75, 3);
    P.RegisterDevice();
    EXPECT_TRUE(Register()->FNRegistered());

    // A register that stays busy: the last busy answer is the failure, and
    // the report begun is cancelled.
    Register()->ReplaceFN();
    // A short limit ends the test soon; with a 1 ms pause, 10000 busy answers cannot run out
    // within 60 ms.
    SetBusyStepTiming(60, 1);
    Register()->FailNext(KelvoOp::FNBuildRegistrationReport, 80, 10000);
    EXPECT_EQ(ErrorOf([this] { P.RegisterDevice(); }), QStringLiteral("Ошибка 80, Идет печать предыдущей команды"));
    EXPECT_FALSE(Register()->FNRegistered());
    EXPECT_EQ(Register()->FNOpenDocument(), 0);
}

TEST_F(RegisterOnEmulatorTest, ReportAtTheRegistersLineWidth)
{
    P.RegisterDevice();
    // The receipt width from the register's font, the values as the register keeps them.
    TKelvo &d = Driver();
    // The font has to be chosen before the metrics are asked for, as both widths read below belong
    // to it.
    d.FontType = 1;
    ASSERT_EQ(d.GetFontMetrics(), 0);
    const int width = ReceiptWidth(d.PrintWidth, d.CharWidth);
    EXPECT_EQ(width, 48);
    // P supplies the rest; these five fields are replaced by what the register returns, including
    // the two serial numbers that P never had.
    TRegParams stored = P;
    stored.RNM = ReadTableStr(18, 1, 3);
    stored.INN = ReadTableStr(18, 1, 2);
    stored.User = ReadTableStr(18, 1, 7);
    stored.KKTSerial = ReadTableStr(18, 1, 1);
    stored.FNSerial = ReadTableStr(18, 1, 4);
    TSlip slip(width);
    slip.SetRightAligned(true);
    BuildRegistrationSlip(slip, false, stored);
    // Fills the gap with blanks up to the full width: an 8-character label and a 16-digit number
    // leave 24 blanks at width 48. Label and value together must not exceed the width.
    auto pair = [width](const char *label, const QString &value) {
        const QString l = QString::fromUtf8(label);
        return l + QString(width - l.size() - value.size(), QLatin1Char(' ')) + value;
    };
    const QStringList &lines = slip.Lines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), QStringList({pair("РНМ ККТ:", P.RNM), pair("ЗН ККТ:", QStringLiteral("0012345678")),
                                            pair("ЗН ФН:", QStringLiteral("9999078900012345")),
                                            pair("Пользователь:", P.User), pair("ИНН пользователя:", P.INN)}));
    for (const QString &l : lines)
        EXPECT_LE(l.size(), width) << l.toStdString();
    EXPECT_TRUE(lines.contains(pair("Сервер КМ:", P.ServerKM)));
    // Follows from WorkMode 0b00000100, which also brings the line with the machine's number.
    EXPECT_TRUE(lines.contains(QStringLiteral(" [Автоматический режим]")));
    EXPECT_TRUE(lines.contains(pair(" Номер автомата", P.AutomatNumber)));
}
