/*
 * Checks how the page lists or prints the receipts of one session from a database. The emulated
 * register holds receipts added by the tests and shows real texts and printed lines, while a
 * scripted device shows the exact order of writes and operations. Both runs query the session
 * first and then step through documents until -41 marks the end; other errors also end them but
 * are treated differently.
 */
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuDBSession.h"

namespace {

class DBSessionPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Totals such as 12.50 are formatted with the default locale, so it is fixed for the
        // expected texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); // "." as the decimal separator
    }

    void Add(int session, int type, int number, Currency total)
    {
        // One fixed date and time for all receipts keeps the expected texts constant.
        Register()->AddReceiptDocument({session, type, number, QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15)), total});
    }

    QStringList Sums()
    {
        // Old text that the run must clear; without it an empty list would prove nothing.
        page.Memo->setPlainText("old");
        Click(Button(page, "btn1"));
        return Lines(page.Memo);
    }

    // A scripted database of count documents of type 1.
    std::shared_ptr<ScriptedDevice> Scripted(int count)
    {
        auto device = UseScriptedDevice();
        // Each document answers 0 and the one after the last answers -41. Printing and listing
        // step through different operations, so both get the same script.
        device->SetResults(KelvoOp::DBPrintNextDocument, QList<int>(count, 0) + QList<int>{-41});
        device->SetResults(KelvoOp::DBGetNextDocument, QList<int>(count, 0) + QList<int>{-41});
        return device;
    }

    TfmDBSession page;
};

TEST(DBDocTypeText, Types)
{
    const struct
    {
        // Only 1 to 4 are receipt types; the neighbours 0 and 5 give an empty text.
        int type;
        QString text;
    } cases[] = {{1, "ПРИХОД"}, {2, "РАСХОД"}, {3, "ВОЗВРАТ ПРИХОДА"}, {4, "ВОЗВРАТ РАСХОДА"}, {0, ""}, {5, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(DBDocTypeToStr(c.type), c.text) << c.type;
}

TEST_F(DBSessionPageTest, SumsOfTheSessionsReceipts)
{
    // Of the four documents two are listed: one belongs to session 2 and one has type 7. Amounts
    // always get two decimals, 12.5 as 12.50.
    Add(1, 3, 17, Currency(12.5));
    Add(2, 1, 18, Currency(1));
    Add(1, 7, 19, Currency(3)); // no receipt type: not listed
    Add(1, 1, 20, Currency(0.05));
    EXPECT_EQ(Sums(), QStringList({"СМЕНА 1/ФД 17", "01/03/2024 09:30:15  КАССОВЫЙ ЧЕК/ВОЗВРАТ ПРИХОДА", "ИТОГ =12.50", "",
                                   "СМЕНА 1/ФД 20", "01/03/2024 09:30:15  КАССОВЫЙ ЧЕК/ПРИХОД", "ИТОГ =0.05", ""}));
    EXPECT_EQ(int(Driver().ResultCode), 0); // -41 cleared
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_FALSE(page.btnStopPrintKL->isEnabled());
}

TEST_F(DBSessionPageTest, SessionOfOtherTypesOnlyListsNothingAndShowsNoMessage)
{
    // The session has a document, only none of a listed type, so this does not count as empty and
    // no message appears.
    Add(1, 5, 1, Currency(1));
    EXPECT_EQ(Sums(), QStringList());
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(DBSessionPageTest, EmptySessionShowsTheMessageAndFeedsNothing)
{
    // The only receipt is in session 2, so session 1 is empty.
    Add(2, 1, 1, Currency(1));
    EXPECT_EQ(Sums(), QStringList());
    EXPECT_EQ(answers.Texts(), QStringList({"Нет найденных документов"}));
    Click(Button(page, "btnDBPrintKL"));
    EXPECT_EQ(answers.Texts().size(), 2);
    EXPECT_EQ(Register()->PrintedLines().size(), 0);

    auto device = Scripted(0);
    Click(Button(page, "btnDBPrintKL"));
    // The first step already returns -41: the result is cleared, and without a printed document
    // there is neither a feed nor a finish.
    EXPECT_EQ(device->Operations(), QStringList({"DBQueryDocumentsInSession", "DBPrintNextDocument", "ClearResult"}));
}

TEST_F(DBSessionPageTest, ControlTapePrintsEachDocumentWithAFeedAndFinishes)
{
    Add(1, 1, 5, Currency(10));
    Add(1, 2, 6, Currency(2.25));
    Click(Button(page, "btnDBPrintKL"));
    const QList<PrintedLine> lines = Register()->PrintedLines();
    QStringList kinds;
    // Feeds are marked with their line count, so the list shows where each one falls between the
    // texts. The printed date has a short year and no seconds, unlike the one in the memo.
    for (const PrintedLine &l : lines)
        kinds.append(l.kind == PrintKind::Feed ? "<feed " + l.text + ">" : l.text);
    EXPECT_EQ(kinds, QStringList({"СМЕНА 1/ФД 5", "01.03.24 09:30", "КАССОВЫЙ ЧЕК/ПРИХОД", "ИТОГ =10.00", "<feed 2>",
                                  "СМЕНА 1/ФД 6", "01.03.24 09:30", "КАССОВЫЙ ЧЕК/РАСХОД", "ИТОГ =2.25", "<feed 2>"}));
    EXPECT_EQ(int(Driver().ResultCode), 0);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(page.Memo->toPlainText(), ""); // the print run leaves the memo alone
}

TEST_F(DBSessionPageTest, FieldsAreWrittenUnchangedInOrder)
{
    auto device = Scripted(1);
    // The blank before 12 is accepted and dropped by the conversion to a number, while the blank
    // after the path is part of the text and must reach the driver.
    page.edtSessionNumber->setText(" 12");
    page.edtDBFilePath->setText("/db path ");
    page.edtSerialNumber->setText("9999");
    Click(Button(page, "btnDBPrintKL"));
    EXPECT_EQ(device->Sequence(),
              QStringList({"SessionNumber=12", "DBFilePath=/db path ", "SerialNumber=9999", "DBQueryDocumentsInSession",
                           "DBPrintNextDocument", "StringQuantity=2", "FeedDocument", "DBPrintNextDocument",
                           "ClearResult", "FinishDocument"}));
}

TEST_F(DBSessionPageTest, StopAfterTheFirstDocumentStillFinishes)
{
    auto device = Scripted(3);
    bool stopEnabled = false;
    // Presses Stop from inside the first print, while the run is still going on. That document
    // still gets its feed and the run its finish, but the other two are not asked for.
    device->OnCall(KelvoOp::DBPrintNextDocument, [&](KelvoState &) {
        stopEnabled = page.btnStopPrintKL->isEnabled();
        Click(page.btnStopPrintKL);
        return 0;
    });
    Click(Button(page, "btnDBPrintKL"));
    EXPECT_TRUE(stopEnabled);
    EXPECT_EQ(device->Operations(),
              QStringList({"DBQueryDocumentsInSession", "DBPrintNextDocument", "FeedDocument", "FinishDocument"}));
    EXPECT_FALSE(page.btnStopPrintKL->isEnabled());
}

TEST_F(DBSessionPageTest, OtherFailuresStayInTheResultPanel)
{
    auto device = UseScriptedDevice();
    device->SetResults(KelvoOp::DBQueryDocumentsInSession, {-42});
    EXPECT_EQ(Sums(), QStringList());
    // An error other than -41 ends the run at the query. No ClearResult follows, so -42 stays in
    // the driver for the panel.
    EXPECT_EQ(device->Operations(), QStringList({"DBQueryDocumentsInSession"}));
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(int(Driver().ResultCode), -42);

    // A failure after one printed document: FinishDocument's result is shown.
    device->ClearLog();
    // The second print fails with 1, not with the end mark, so the result is not cleared; the tape
    // is finished because one document was printed.
    device->SetResults(KelvoOp::DBPrintNextDocument, {0, 1});
    device->SetResults(KelvoOp::FinishDocument, {0});
    Click(Button(page, "btnDBPrintKL"));
    EXPECT_EQ(device->Operations(), QStringList({"DBQueryDocumentsInSession", "DBPrintNextDocument", "FeedDocument",
                                                 "DBPrintNextDocument", "FinishDocument"}));
}

TEST_F(DBSessionPageTest, SessionNumberThatIsNoIntegerSendsNothing)
{
    auto device = UseScriptedDevice();
    // The number is converted before the first write, so the device log stays empty. Each button
    // gives its own message and the page is ready for another run.
    page.edtSessionNumber->setText("1a");
    Click(Button(page, "btn1"));
    Click(Button(page, "btnDBPrintKL"));
    EXPECT_EQ(device->Sequence(), QStringList());
    EXPECT_EQ(answers.Texts(), QStringList({"'1a' is not a valid integer value", "'1a' is not a valid integer value"}));
    EXPECT_TRUE(Button(page, "btnDBPrintKL")->isEnabled());
    EXPECT_FALSE(page.btnStopPrintKL->isEnabled());
}

TEST_F(DBSessionPageTest, EmulatedDatabaseChecksItsPathAndSerial)
{
    Add(1, 1, 5, Currency(10));
    QTemporaryDir dir;
    page.edtDBFilePath->setText(dir.path());
    page.edtSerialNumber->setText(Register()->ReceiptDBSerial());
    // One receipt takes four lines: heading, date with type, total and an empty line.
    EXPECT_EQ(Sums().size(), 4);
    page.edtSerialNumber->setText("0000000000000001"); // another storage's database
    EXPECT_EQ(Sums(), QStringList());
    // The serial is cleared so that only the missing folder can cause the error.
    page.edtSerialNumber->clear();
    page.edtDBFilePath->setText(dir.filePath("missing"));
    EXPECT_EQ(Sums(), QStringList());
    EXPECT_EQ(int(Driver().ResultCode), -42);
    EXPECT_EQ(QString(Driver().ResultCodeDescription), "Папка базы данных не найдена");
}

} // namespace
