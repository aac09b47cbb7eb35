/*
 * Checks the shared driver and the helpers around it against a scripted device that plays back
 * queued results and logs calls. The fixture puts a TKelvo on that device behind the driver
 * factory, so a test scripts Device first, then calls a helper, then reads the log or the error
 * text. The driver, its factory and the busy-step timing are process-wide, which is why the
 * fixture frees or resets them around its tests. Version comparison needs no device and stands
 * outside the fixture.
 */
#include <QTimer>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "kelvo/Kelvo.h"
#include "support/ErrorOf.h"
#include "support/kelvo/ScriptedDevice.h"
#include "wizard/registration/untDriver.h"

namespace {

// The shared instance on a scripted device.
class WizardDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CreateDriver keeps an instance that already exists, so an older one must go first or the
        // new factory would not be used.
        FreeDriver();
        SetDriverFactory([this] { return std::make_unique<TKelvo>(Device); });
        CreateDriver();
    }
    void TearDown() override
    {
        FreeDriver();
        // The factory's lambda captures this fixture, so it must not outlive the test.
        SetDriverFactory({});
        SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
    }

    // Shared with the TKelvo, so the test can change the script and read the log while the driver
    // is in use.
    std::shared_ptr<ScriptedDevice> Device = std::make_shared<ScriptedDevice>();
};

} // namespace

TEST_F(WizardDriverTest, CreatedWithExchangeSuspended)
{
    EXPECT_TRUE(bool(Driver().OFDExchangeSuspended));
    TKelvo *first = &Driver();
    CreateDriver();
    EXPECT_EQ(&Driver(), first);
}

TEST_F(WizardDriverTest, CheckDriverResult)
{
    EXPECT_NO_THROW(CheckDriverResult(0));
    Device->SetResultText(93, QStringLiteral("Нет такого поля"));
    Device->SetResults(KelvoOp::ReadTable, {93});
    EXPECT_EQ(ErrorOf([] { ReadTableInt(2, 1, 1); }), QStringLiteral("Ошибка 93, Нет такого поля"));
}

TEST_F(WizardDriverTest, LogicalTableNumbers)
{
    // Parameters 72, 73 and 75 give the model's own numbers for logical tables 18, 19 and 24.
    // Table 2 is not remapped and must cost no query, so the call count is checked before the
    // first remapped table.
    Device->SetModelParam(72, 14);
    Device->SetModelParam(73, 15);
    Device->SetModelParam(75, 16);
    EXPECT_EQ(CorrectTableNumber(2), 2);
    EXPECT_EQ(Device->CallCount(KelvoOp::ReadModelParamValue), 0);
    EXPECT_EQ(CorrectTableNumber(18), 14);
    EXPECT_EQ(CorrectTableNumber(19), 15);
    EXPECT_EQ(CorrectTableNumber(24), 16);

    // Drops the lookups made above from the log; the model parameters stay, as 24 still becomes
    // 16.
    Device->ClearLog();
    WriteTableStr(24, 1, 1, QStringLiteral("42"));
    EXPECT_EQ(Device->Sequence(),
              QStringList({"ModelParamNumber=75", "ReadModelParamValue", "TableNumber=16", "RowNumber=1",
                           "FieldNumber=1", "ValueOfFieldString=42", "WriteTable"}));
}

TEST_F(WizardDriverTest, WriteTableIntFollowsTheFieldType)
{
    // Field 7 reports a true type and the others a false one: 25 must go to field 7 as the text
    // "25", 26 to field 8 as an integer.
    Device->OnCall(KelvoOp::GetFieldStruct, [](KelvoState &s) {
        s.FieldType = s.FieldNumber == 7;
        return 0;
    });
    WriteTableInt(17, 1, 7, 25);
    WriteTableInt(17, 1, 8, 26);
    const QList<ScriptedCall> writes = [&] {
        QList<ScriptedCall> r;
        for (const ScriptedCall &c : Device->Calls())
            if (c.op == KelvoOp::WriteTable)
                r << c;
        return r;
    }();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].state.ValueOfFieldString, QStringLiteral("25"));
    EXPECT_EQ(writes[1].state.ValueOfFieldInteger, 26);
    EXPECT_TRUE(writes[1].written.contains(qMakePair(KelvoProp::ValueOfFieldInteger, QVariant(26))));
}

TEST_F(WizardDriverTest, DefaultReadsOfAMissingField)
{
    // One result for each read: 93 yields the default, empty text or 0, while 5 must still surface
    // as an error.
    Device->SetResults(KelvoOp::ReadTable, {93, 93, 5});
    EXPECT_EQ(ReadTableStrDef(5, 1, 1), QString());
    EXPECT_EQ(ReadTableIntDef(5, 1, 1), 0);
    EXPECT_NE(ErrorOf([] { ReadTableStrDef(5, 1, 1); }), QStringLiteral("<none>"));
}

TEST_F(WizardDriverTest, FormatVersionByFamily)
{
    Device->SetModelParam(28, false);
    WriteFFDVersion(2);
    QStringList writes;
    for (const ScriptedCall &c : Device->Calls())
        if (c.op == KelvoOp::WriteTable)
            writes << QStringLiteral("%1.%2=%3").arg(c.state.TableNumber).arg(c.state.FieldNumber).arg(c.state.ValueOfFieldInteger);
    EXPECT_EQ(writes, QStringList({"17.17=2", "17.3=2"}));

    // Without this the second loop would also pick up the two writes to table 17.
    Device->ClearLog();
    Device->SetModelParam(28, true);
    WriteFFDVersion(1);
    writes.clear();
    for (const ScriptedCall &c : Device->Calls())
        if (c.op == KelvoOp::WriteTable)
            writes << QStringLiteral("%1.%2=%3").arg(c.state.TableNumber).arg(c.state.FieldNumber).arg(c.state.ValueOfFieldInteger);
    EXPECT_EQ(writes, QStringList({"10.29=0"}));
}

TEST_F(WizardDriverTest, BusyStepRepeatsThenGivesUp)
{
    SetBusyStepTiming(400, 5);
    // Three busy answers, 80 and 75 alike, then success: four calls.
    Device->SetResults(KelvoOp::FNBeginRegistrationReport, {80, 75, 80, 0});
    EXPECT_NO_THROW(BusyStep([] { return Driver().FNBeginRegistrationReport(); }));
    EXPECT_EQ(Device->CallCount(KelvoOp::FNBeginRegistrationReport), 4);

    Device->SetResultText(80, QStringLiteral("Идет печать"));
    Device->SetDefaultResult(KelvoOp::FNBeginRegistrationReport, 80);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ErrorOf([] { BusyStep([] { return Driver().FNBeginRegistrationReport(); }); }),
              QStringLiteral("Ошибка 80, Идет печать"));
    // The lower bound shows that the 400 ms limit was used up; the upper one leaves room for a
    // slow machine.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 3000);
}

// The device busy for 300 ms: the window thread's timers go on firing
// during the step's pauses, and the step ends once the device is ready.
TEST_F(WizardDriverTest, BusyStepWaitsWithTheWindowThreadsEventsProcessed)
{
    SetBusyStepTiming(5000, 20);
    Device->SetDefaultResult(KelvoOp::FNBeginRegistrationReport, 80);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // Fires only if BusyStep processes events; otherwise the device would stay busy until the 5000
    // ms limit and the step would fail.
    QTimer::singleShot(300, [&] { Device->SetDefaultResult(KelvoOp::FNBeginRegistrationReport, 0); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_NO_THROW(BusyStep([] { return Driver().FNBeginRegistrationReport(); }));
    EXPECT_GE(timer.elapsed(), 290);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_GE(ticks, 5);
}

TEST(WizardDriverVersions, CompareVersions)
{
    EXPECT_EQ(CompareVersions(4, 13, 0, 594, 4, 13, 0, 594), 0);
    // The first differing part decides: 12 is below 13, so 9999 in the last part does not count.
    EXPECT_EQ(CompareVersions(4, 12, 9, 9999, 4, 13, 0, 594), -1);
    EXPECT_EQ(CompareVersions(5, 0, 0, 0, 4, 13, 0, 594), 1);
    EXPECT_EQ(CompareVersions(4, 13, 0, 593, 4, 13, 0, 594), -1);
}
