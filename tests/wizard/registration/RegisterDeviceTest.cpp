/*
 * Checks the order of device steps that TRegParams::RegisterDevice makes for first registrations,
 * re-registrations and failures. The fixture fills Params with a valid registration and scripts
 * the model's parameters; a test alters a few fields, runs RegisterDevice and compares the log
 * condensed by Steps. Settings are written to tables before the report is begun, and a failure
 * after that point must end in a cancelled document. The driver comes from the fixture's factory,
 * so that has to be set before RegisterDevice runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "support/kelvo/ScriptedDevice.h"
#include "wizard/registration/RegParams.h"
#include "wizard/registration/untDriver.h"

namespace {

class RegisterDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeDriver();
        SetDriverFactory([this] { return std::make_unique<TKelvo>(Device); });
        // Logical tables 18, 19 and 24 become 14, 15 and 16, so field 7 of table 18 shows up as
        // "14.7" in the steps.
        Device->SetModelParam(72, 14);
        Device->SetModelParam(73, 15);
        Device->SetModelParam(75, 16);
        // Selects the ordinary family; true stands for the cash-core one, which has other tables
        // for the format.
        Device->SetModelParam(28, false);
        Params.FFD = 4;
        Params.FirstTime = true;
        Params.OFDEnabled = true;
        Params.User = QStringLiteral("ООО Ромашка");
        Params.INN = QStringLiteral("7707083893");
        Params.RNM = QStringLiteral("0000000001000013");
        Params.OFDServer = QStringLiteral("ofd.example");
        Params.OFDPort = 7777;
        Params.ServerKM = QStringLiteral("km.example");
        Params.PortKM = 8080;
        Params.WorkMode = 0b100;
        Params.WorkModeEx = 0b10000;
        Params.Agent = 0;
        Params.TaxSystem = 1;
        Params.AutomatNumber = QStringLiteral("A1");
        Params.ReasonCode = 3;
        // Bits 1 and 31. The top bit makes the value negative as a signed integer, which the test
        // of extended reasons relies on.
        Params.ReasonCodesEx = 0x80000002u;
    }
    void TearDown() override
    {
        // The driver goes before the factory whose lambda refers to this fixture.
        FreeDriver();
        SetDriverFactory({});
    }

    // Table writes as "table.field", the report's properties as
    // "Name=value" and its operations, in order.
    QStringList Steps() const
    {
        static const KelvoProp reportProps[] = {KelvoProp::ReportTypeInt, KelvoProp::INN,
                                                KelvoProp::KKTRegistrationNumber, KelvoProp::TaxType,
                                                KelvoProp::WorkMode, KelvoProp::RegistrationReasonCode};
        QStringList r;
        for (const ScriptedCall &c : Device->Calls()) {
            // Properties come before the operation they were set for, so "ReportTypeInt=0"
            // precedes "FNBeginRegistrationReport".
            for (const auto &w : c.written)
                if (std::find(std::begin(reportProps), std::end(reportProps), w.first) != std::end(reportProps))
                    r << QString::fromLatin1(KelvoPropName(w.first)) + QLatin1Char('=') + w.second.toString();
            switch (c.op) {
            case KelvoOp::WriteTable:
                r << QStringLiteral("%1.%2").arg(c.state.TableNumber).arg(c.state.FieldNumber);
                break;
            case KelvoOp::FNBeginRegistrationReport:
            case KelvoOp::FNBuildRegistrationReport:
            case KelvoOp::FNBuildReregistrationReport:
            case KelvoOp::WaitForPrinting:
            case KelvoOp::FNCancelDocument:
                r << QString::fromLatin1(KelvoOpName(c.op));
                break;
            case KelvoOp::FNSendTag:
                r << QStringLiteral("tag %1").arg(c.state.TagNumber);
                break;
            // Other operations, such as reading a model parameter, are left out of the steps.
            default:
                break;
            }
        }
        return r;
    }

    std::shared_ptr<ScriptedDevice> Device = std::make_shared<ScriptedDevice>();
    TRegParams Params;
};

} // namespace

TEST_F(RegisterDeviceTest, NewRegistration)
{
    // Leads to tag 1203 in the open report; the re-registration below has no cashier INN and no
    // such tag.
    Params.CashierINN = QStringLiteral("500100732259");
    Params.RegisterDevice();
    EXPECT_EQ(Steps(), QStringList({"17.17", "17.3", "14.7", "14.8", "14.9", "14.10", "14.11", "14.12", "14.13",
                                    "14.14", "14.15", "14.21", "16.1", "15.1", "15.2", "15.5", "15.6",
                                    "ReportTypeInt=0", "FNBeginRegistrationReport", "tag 1203",
                                    "INN=7707083893", "KKTRegistrationNumber=0000000001000013", "TaxType=1",
                                    "WorkMode=4", "RegistrationReasonCode=3", "WaitForPrinting",
                                    "FNBuildRegistrationReport"}));
    EXPECT_EQ(int(Driver().Timeout), 10000);
}

TEST_F(RegisterDeviceTest, ReRegistrationOfACashCoreDeviceWithANewStorage)
{
    // The cash-core family takes the format in table 10 and the extended work mode in 13.21
    // instead of 14.21.
    Device->SetModelParam(28, true);
    Params.FirstTime = false;
    Params.NewFN = true;
    Params.FFD = 2;
    // Nonzero agent flags are sent as tag 1057.
    Params.Agent = 0b100;
    // Leaves out the writes to table 15, the server addresses and ports.
    Params.OFDEnabled = false;
    Params.RegisterDevice();
    // Reason 1 is sent although Params.ReasonCode is 3, since the storage is new. Field 14.22 is
    // absent although ReasonCodesEx is set.
    EXPECT_EQ(Steps(), QStringList({"10.32", "10.29", "14.7", "14.8", "14.9", "14.10", "14.11", "14.12", "14.13",
                                    "14.14", "14.15", "13.21", "16.1", "ReportTypeInt=1",
                                    "FNBeginRegistrationReport", "tag 1057", "INN=7707083893",
                                    "KKTRegistrationNumber=0000000001000013", "TaxType=1", "WorkMode=4",
                                    "RegistrationReasonCode=1", "WaitForPrinting", "FNBuildReregistrationReport"}));
}

TEST_F(RegisterDeviceTest, ReRegistrationWritesExtendedReasons)
{
    Params.FirstTime = false;
    Params.NewFN = true; // outside the cash-core family the report is a registration report
    Params.RegisterDevice();
    const QStringList steps = Steps();
    const qsizetype begin = steps.indexOf(QStringLiteral("FNBeginRegistrationReport"));
    // indexOf gives -1 when the step is missing, and the next line needs a step before it.
    ASSERT_GE(begin, 1);
    EXPECT_EQ(steps[begin - 1], QStringLiteral("ReportTypeInt=1"));
    // The extended reasons are written once the report is open, not with the other tables.
    EXPECT_EQ(steps[begin + 1], QStringLiteral("14.22"));
    EXPECT_EQ(steps.last(), QStringLiteral("FNBuildRegistrationReport"));
    int written = -1;
    for (const ScriptedCall &c : Device->Calls())
        if (c.op == KelvoOp::WriteTable && c.state.FieldNumber == 22)
            written = c.state.ValueOfFieldInteger;
    // The integer field carries the bits as a negative number; the cast brings back the unsigned
    // mask.
    EXPECT_EQ(uint32_t(written), 0x80000002u);
}

TEST_F(RegisterDeviceTest, FailedReportCancelsTheDocument)
{
    Device->SetResultText(33, QStringLiteral("Некорректные параметры"));
    // 80 means busy and is repeated; 33 is final. That makes two calls, and the message must be
    // that of 33 even though a cancel follows.
    Device->SetResults(KelvoOp::FNBuildRegistrationReport, {80, 33});
    try {
        Params.RegisterDevice();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка 33, Некорректные параметры"));
    }
    EXPECT_EQ(Device->CallCount(KelvoOp::FNBuildRegistrationReport), 2);
    const QStringList steps = Steps();
    EXPECT_EQ(steps.mid(steps.size() - 3),
              QStringList({"FNBuildRegistrationReport", "FNBuildRegistrationReport", "FNCancelDocument"}));
}

TEST_F(RegisterDeviceTest, FailureBeforeTheReportOpensNoDocument)
{
    // The writes to 17.17, 17.3 and 14.7 succeed and the fourth, 14.8, fails, so there is no
    // document to cancel yet.
    Device->SetResults(KelvoOp::WriteTable, {0, 0, 0, 5});
    EXPECT_THROW(Params.RegisterDevice(), Exception);
    EXPECT_EQ(Device->CallCount(KelvoOp::FNBeginRegistrationReport), 0);
    EXPECT_EQ(Device->CallCount(KelvoOp::FNCancelDocument), 0);
}
