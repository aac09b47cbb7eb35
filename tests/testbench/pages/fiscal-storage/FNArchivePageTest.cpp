// The archive page against the scripted device: names, percentages, filters,
// the stop button and the call order.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "platform/Exceptions.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"

namespace {

// Runs the archive page against a scripted device that reports a serial number and eight
// documents, and that samples the percentage label on each item read. A typical test queues a file
// name in answers, enters a range through ReadArchive, then compares the label, the dialogs and
// the device's call log. The handlers read the fixture's fields at call time, so a test can change
// serial or stopAt after SetUp and still steer the next read.
class FNArchiveScriptedTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        device = UseScriptedDevice();
        device->OnCall(KelvoOp::FNGetStatus, [this](KelvoState &s) {
            s.SerialNumber = serial;
            s.DocumentNumber = 8;
            return 0;
        });
        // The label is sampled before the item is finished, so the first entry of a read is 0% and
        // the final value has to be taken after the read.
        device->OnCall(KelvoOp::FNReadArchiveItem, [this](KelvoState &s) {
            percents << page->lblPercent->text();
            // Pressing Stop inside the device call imitates a click in the middle of a read. The
            // default 0 matches no document, since the ranges here start at 1 or above.
            if (s.DocumentNumber == stopAt)
                Click(page->btnStop);
            return 0;
        });
        page = std::make_unique<TfmFNArchive>();
        page->resize(720, 600);
        page->show();
    }

    void ReadArchive(int first, int last)
    {
        page->seFirstDocumentNumber->setValue(first);
        page->seLastDocumentNumber->setValue(last);
        Click(Button(*page, "btnReadFNArchive"));
    }

    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<TfmFNArchive> page;
    QString serial = QStringLiteral("9999078900012345");
    QStringList percents;
    int stopAt = 0;
};

TEST(FNArchiveNames, DefaultFileName)
{
    // The serial is trimmed and zero-padded to 16 digits, and a longer one is kept whole. Document
    // numbers get at least two digits, so 1 gives 01 while 250 stays as it is.
    struct Case
    {
        const char *serial;
        int first, last;
        const char *name;
    } cases[] = {
        {" 123 ", 1, 5, "Arc_0000000000000123_01_05"},
        {"9999078900012345", 10, 250, "Arc_9999078900012345_10_250"},
        {"99990789000123456", 1, 1, "Arc_99990789000123456_01_01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfmFNArchive::GetDefaultFileName(QByteArray(c.serial), c.first, c.last), QString::fromLatin1(c.name));
    EXPECT_THROW(TfmFNArchive::GetDefaultFileName("12A4", 1, 2), Exception);
}

TEST_F(FNArchiveScriptedTest, PercentagesRoundHalvesToEven)
{
    answers.PushFile(QStringLiteral("/tmp/arc"));
    // Eight documents give steps of 12.5%: 1/8 goes down to 12, 3/8 (37.5) up to 38, 5/8 (62.5)
    // down to 62 and 7/8 (87.5) up to 88.
    ReadArchive(1, 8);
    percents << page->lblPercent->text();
    EXPECT_EQ(percents, (QStringList{"0%", "12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%"}));
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Файл успешно сохранен"));

    percents.clear();
    answers.PushFile(QStringLiteral("/tmp/arc"));
    // A range of one document must still end at 100%.
    ReadArchive(3, 3);
    EXPECT_EQ(page->lblPercent->text(), QStringLiteral("100%"));
    EXPECT_FALSE(page->btnStop->isEnabled());
}

TEST_F(FNArchiveScriptedTest, FilterChoosesTypeAndExtension)
{
    // The filter index counts from 1 and the archive type from 0. The extension is appended even
    // when the typed name already ends with it, hence .crpt.crpt.
    struct Case
    {
        const char *typed;
        int filter;
        const char *sent;
        int type;
    } cases[] = {
        {"/tmp/a", 1, "/tmp/a.crpt", 0},
        {"/tmp/a", 2, "/tmp/a.txt", 1},
        {"/tmp/a.crpt", 1, "/tmp/a.crpt.crpt", 0},
    };
    for (const Case &c : cases) {
        // Clearing the log keeps the last call below from belonging to the previous case.
        device->ClearLog();
        answers.PushFile(QString::fromLatin1(c.typed), c.filter);
        page->chkIncludeMarkingOnly->setChecked(c.type == 1);
        ReadArchive(1, 2);
        const QList<ScriptedCall> calls = device->Calls();
        ASSERT_FALSE(calls.isEmpty());
        ASSERT_EQ(calls.last().op, KelvoOp::FNSaveArchive);
        EXPECT_EQ(calls.last().state.FileName, QString::fromLatin1(c.sent));
        EXPECT_EQ(calls.last().state.FNArchiveType, c.type);
        EXPECT_EQ(bool(calls.last().state.MarkingOnly), c.type == 1);
    }
    EXPECT_EQ(answers.Requests().first().fileName, QStringLiteral("Arc_9999078900012345_01_02"));
}

TEST_F(FNArchiveScriptedTest, CallsInOrder)
{
    answers.PushFile(QStringLiteral("/tmp/arc"));
    ReadArchive(4, 6);
    EXPECT_EQ(device->Operations(), (QStringList{"FNGetStatus", "ResetECR", "FNBeginReadArchive", "FNReadArchiveItem",
                                                 "FNReadArchiveItem", "FNReadArchiveItem", "FNSaveArchive"}));
    QList<int> numbers;
    for (const ScriptedCall &c : device->Calls())
        if (c.op == KelvoOp::FNReadArchiveItem)
            numbers << c.state.DocumentNumber;
    EXPECT_EQ(numbers, (QList<int>{4, 5, 6}));
}

TEST_F(FNArchiveScriptedTest, LastBelowFirstReadsNothing)
{
    answers.PushFile(QStringLiteral("/tmp/arc"));
    ReadArchive(5, 2);
    EXPECT_EQ(answers.Texts().last(),
              QStringLiteral("Номер последнего документа не может быть меньше номера первого документа"));
    // The status is read, but the refusal comes before ResetECR and any archive operation.
    EXPECT_EQ(device->Operations(), QStringList{"FNGetStatus"});
}

TEST_F(FNArchiveScriptedTest, SerialNotANumberStopsBeforeTheDialog)
{
    serial = QStringLiteral("ФН-1");
    ReadArchive(1, 2);
    // A single dialog, the message box, proves that the file dialog was never opened.
    EXPECT_EQ(answers.Count(), 1) << answers.Texts().join('|').toStdString();
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::MessageBox);
    EXPECT_TRUE(answers.Last().text.contains(serial)) << answers.Last().text.toStdString();
    EXPECT_EQ(device->Operations(), QStringList{"FNGetStatus"});
}

TEST_F(FNArchiveScriptedTest, StopEndsBeforeTheNextDocumentSilently)
{
    stopAt = 3;
    answers.PushFile(QStringLiteral("/tmp/arc"));
    ReadArchive(1, 8);
    // The third read completes, the fourth is not started and nothing is saved.
    EXPECT_EQ(device->CallCount(KelvoOp::FNReadArchiveItem), 3);
    EXPECT_EQ(device->CallCount(KelvoOp::FNSaveArchive), 0);
    EXPECT_EQ(answers.Count(), 1) << "the file dialog only";
    EXPECT_FALSE(page->btnStop->isEnabled());
    EXPECT_TRUE(Button(*page, "btnReadFNArchive")->isEnabled());
}

TEST_F(FNArchiveScriptedTest, FFDVersionByModel)
{
    device->OnCall(KelvoOp::ReadTable, [](KelvoState &s) {
        // The low byte of the answer is the field number: table 10, field 4 gives 0xA04, which
        // must come back as 4 once cut to uint8_t.
        s.ValueOfFieldInteger = 0x100 * s.TableNumber + s.FieldNumber;
        return 0;
    });
    struct Case
    {
        int model;
        int table, field;
    } cases[] = {{19, 10, 4}, {16, 10, 29}, {45, 10, 29}, {6, 17, 17}};
    for (const Case &c : cases) {
        device->SetModelParam(32, c.model);
        EXPECT_EQ(TfmFNArchive::GetFFDVersion(), uint8_t(c.field)) << c.model;
        const ScriptedCall last = device->Calls().last();
        EXPECT_EQ(last.state.TableNumber, c.table) << c.model;
        EXPECT_EQ(last.state.FieldNumber, c.field) << c.model;
    }
}

TEST_F(FNArchiveScriptedTest, NotificationEditsFollowTheAllBox)
{
    EXPECT_FALSE(page->edtFirstNotification->isEnabled());
    page->chkDownloadAll->setChecked(false);
    EXPECT_TRUE(page->edtFirstNotification->isEnabled());
    EXPECT_TRUE(page->edtNotificationCount->isEnabled());
}

} // namespace
