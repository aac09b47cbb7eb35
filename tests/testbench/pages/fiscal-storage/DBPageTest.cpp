/*
 * Searches and prints documents of the storage database through the page and compares its five
 * result fields, which the fixture gathers into one list. Two tests run on a storage filled by
 * FillStorage and take the expected sign from the stored document itself. The third uses a
 * scripted device to see which inputs are passed and which results are shown. The fields have to
 * reflect the latest request alone, so a failed search empties them.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "support/TestEnv.h"
#include "support/kelvo/FilledStorage.h"
#include "testbench/pages/fiscal-storage/fmuDB.h"

namespace {

class DBPageTest : public FiscalPageTest
{
protected:
    QStringList Fields() const
    {
        // The order is sign, date and time, session, sum and text, and the expected lists below
        // rely on it.
        return {page.edtFiscalSign->text(), page.edtDateTime->text(), page.edtSessionNumber->text(),
                page.edtSumm->text(), page.Memo->toPlainText()};
    }

    TfmDB page;
};

TEST_F(DBPageTest, FoundReceiptFillsTheFiveFieldsAndAFailureEmptiesThem)
{
    FillStorage(*Register(), Driver(), 4);
    QString sign;
    QString text;
    // The values are copied out inside the callback. The line ends are changed because a plain
    // text edit returns "\n" where the document has "\r\n".
    Storage([&](EmulatedFiscalStorage &fs) {
        sign = QString::number(fs.Document(3)->fiscalSign);
        text = EmulatedFiscalStorage::DocumentText(*fs.Document(3), false).replace("\r\n", "\n");
    });
    page.edtDocumentNumber->setText(QStringLiteral("3"));
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields(), QStringList({sign, "01.03.2024 09:02:00", "1", "156,23", text}));

    // Not a receipt of the database: every field empty, not the earlier values.
    page.edtDocumentNumber->setText(QStringLiteral("2"));
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields(), QStringList({"", "", "", "", ""}));

    // Another storage's serial, a folder that is not there.
    page.edtDocumentNumber->setText(QStringLiteral("3"));
    // The number is valid again, so the serial alone makes this search fail. It is cleared before
    // the folder is tried, to keep the two causes apart.
    page.edtSerialNumber->setText(QStringLiteral("0000000000000001"));
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields(), QStringList({"", "", "", "", ""}));
    page.edtSerialNumber->clear();
    page.edtDBFilePath->setText(TestEnv::root() + QStringLiteral("/none"));
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields(), QStringList({"", "", "", "", ""}));
    // With the right folder the same document is found again, so the failures before it left
    // nothing behind.
    page.edtDBFilePath->setText(TestEnv::root());
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields().first(), sign);
}

TEST_F(DBPageTest, PrintShowsOnlyTheSignAndTheDateTime)
{
    FillStorage(*Register(), Driver(), 4);
    // Drops the lines printed so far, so the first line checked below comes from this print.
    Register()->ClearPrintedLines();
    page.edtDocumentNumber->setText(QStringLiteral("4"));
    Click(page.btnDBFindDocumentDBPrintDocument);
    QString sign;
    Storage([&](EmulatedFiscalStorage &fs) { sign = QString::number(fs.Document(4)->fiscalSign); });
    EXPECT_EQ(Fields(), QStringList({sign, "01.03.2024 09:03:00", "", "", ""}));
    const QStringList printed = Register()->PrintedTexts();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.first(), QStringLiteral("КАССОВЫЙ ЧЕК"));
}

TEST_F(DBPageTest, InputsPassUnchangedAndOnlyTheNamedFieldsFollowSuccess)
{
    auto device = UseScriptedDevice();
    auto found = [](KelvoState &s) {
        s.FiscalSignAsString = QStringLiteral("123456");
        s.Date = 45352; // 01.03.2024
        s.Time = 0.5;
        s.SessionNumber = 7;
        // The raw value counts ten-thousandths: 1234500 is 123.45, shown with a comma.
        s.Summ1 = Currency::FromRaw(1234500);
        s.StringForPrinting = QStringLiteral("ЧЕК\r\nИТОГ");
        return 0;
    };
    device->OnCall(KelvoOp::DBFindDocument, found);
    // Both operations give the same full answer, so the fields left empty after printing are the
    // page's choice and not missing data.
    device->OnCall(KelvoOp::DBPrintDocument, found);
    const struct
    {
        QPushButton *button;
        const char *op;
        QStringList fields;
    } cases[] = {
        {page.btnDBFindDocument, "DBFindDocument", {"123456", "01.03.2024 12:00:00", "7", "123,45", "ЧЕК\nИТОГ"}},
        {page.btnDBFindDocumentDBPrintDocument, "DBPrintDocument", {"123456", "01.03.2024 12:00:00", "", "", ""}},
    };
    for (const auto &c : cases) {
        device->ClearLog();
        Click(c.button);
        EXPECT_EQ(device->Sequence(), QStringList({"DocumentNumber=0", "DBFilePath=", "SerialNumber=", c.op}));
        EXPECT_EQ(Fields(), c.fields);
    }
    // The fields still hold the sign and the date from the print, so this failure has something to
    // empty.
    device->SetResults(KelvoOp::DBFindDocument, {-41});
    Click(page.btnDBFindDocument);
    EXPECT_EQ(Fields(), QStringList({"", "", "", "", ""}));

    page.edtDocumentNumber->setText(QStringLiteral("1.5"));
    device->ClearLog();
    answers.Clear();
    Click(page.btnDBFindDocument);
    // The number is converted before the operation is called, so a bad one ends in a message and
    // no call.
    EXPECT_TRUE(device->Operations().isEmpty());
    EXPECT_EQ(answers.Texts(), QStringList({"'1.5' is not a valid integer value"}));
}

} // namespace
