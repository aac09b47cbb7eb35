/*
 * Tests the page that forms correction receipts in several versions, each with its own number of
 * sums, and the combined action that also sends the reason's document number and date as tags. A
 * common fixture builds the page; one derived fixture puts a scripted device behind it to compare
 * exact property writes, the other registers the emulated storage and opens a shift to inspect the
 * stored documents. Sums are numbered from 1 both in the driver's properties and in the page's
 * array of edits.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "support/LayoutCheck.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/TfmFNOperation2.h"

namespace {

class FNOperation2PageTest : public FiscalPageTest
{
protected:
    // The base fixture is set up first, so the page is built in an environment that is already
    // prepared.
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        page = std::make_unique<TfmFNOperation2>();
    }

    // Both logs are emptied before the click, so the result and the messages belong to this action
    // alone. It needs a scripted device and cannot be called from the emulator fixture, where
    // device stays null.
    QStringList ClickAndLog(QPushButton *button)
    {
        device->ClearLog();
        answers.Clear();
        Click(button);
        return device->Sequence();
    }

    // Writes of sums 1 to last, each field holding its number.
    QStringList Sums(int last)
    {
        QStringList writes;
        for (int n = 1; n <= last; ++n)
            writes.append(QStringLiteral("Summ%1=%1").arg(n));
        return writes;
    }

    // A different number in each field makes a swapped, missing or repeated sum visible in the
    // log; with equal values such a mix-up would pass.
    void NumberTheSums()
    {
        for (int n = 1; n <= 18; ++n)
            page->edtSumm[n]->setText(QString::number(n));
    }

    // Filled by the scripted fixture after the page exists; the emulator tests leave it null.
    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<TfmFNOperation2> page;
};

class FNOperation2ScriptedTest : public FNOperation2PageTest
{
protected:
    void SetUp() override
    {
        FNOperation2PageTest::SetUp();
        device = UseScriptedDevice();
    }
};

TEST_F(FNOperation2PageTest, ListsAndFieldsStartAsTheUserFindsThem)
{
    // The escape is the Cyrillic small letter а, and the space at the end belongs to the expected
    // text.
    EXPECT_EQ(page->cbCorrectionType->itemText(0), QString::fromUtf8("0. C\u0430мостоятельно "));
    EXPECT_EQ(page->cbCorrectionType->itemText(1), "1. По предписанию");
    EXPECT_EQ(page->cbCalculationSign->itemText(1), "3. Коррекция расхода");
    EXPECT_EQ(page->cbTaxSystem->count(), 6);
    for (const QComboBox *box : page->findChildren<QComboBox *>()) {
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_FALSE(box->isEditable());
    }
    for (int n = 1; n <= 18; ++n) {
        EXPECT_EQ(page->edtSumm[n]->objectName(), QStringLiteral("edtSumm%1").arg(n));
        EXPECT_EQ(page->edtSumm[n]->toolTip(), QStringLiteral("Summ%1").arg(n));
        EXPECT_EQ(page->edtSumm[n]->text(), "0");
    }
    EXPECT_EQ(page->dtpDate->date(), QDate(2018, 4, 4));
    EXPECT_EQ(page->edtDocNumber->text(), "0");
    EXPECT_EQ(page->btnFNBuildCorrectionReceipt4->toolTip(), "FNBuildCorrectionReceipt4");
    // The combined action carries no hint, whereas a button for one driver method shows that
    // method's name.
    EXPECT_TRUE(page->btnCorrectionReceiptWithTags->toolTip().isEmpty());
}

TEST_F(FNOperation2ScriptedTest, EachVersionWritesExactlyItsSums)
{
    NumberTheSums();
    const QStringList tail = {"CorrectionType=0", "CalculationSign=1", "TaxType=1"};
    // The versions differ in how many sums they take: 12, 16 or 18. The whole sequence is
    // compared, so a sum beyond the version's last one fails the test just as a missing one does.
    const struct
    {
        QPushButton *button;
        int last;
        const char *op;
    } cases[] = {{page->btnFNBuildCorrectionReceipt2, 12, "FNBuildCorrectionReceipt2"},
                 {page->btnFNBuildCorrectionReceipt3, 16, "FNBuildCorrectionReceipt3"},
                 {page->btnFNBuildCorrectionReceipt4, 18, "FNBuildCorrectionReceipt4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(ClickAndLog(c.button), Sums(c.last) + tail + QStringList{c.op});
    }
    // The first version: the sum and the receipt type, nothing of the later versions.
    page->cbCalculationSign->setCurrentIndex(1);
    EXPECT_EQ(ClickAndLog(page->btnFNBuildCorrectionReceipt),
              QStringList({"Summ1=1", "CheckType=3", "FNBuildCorrectionReceipt"}));
    EXPECT_EQ(ClickAndLog(page->btnFNBeginCorrectionReceipt), QStringList({"FNBeginCorrectionReceipt"}));
}

TEST_F(FNOperation2ScriptedTest, ListEntriesGiveTheirValues)
{
    // The tax entries stand for single bits: index 0 gives 1, index 1 gives 2, index 3 gives 8 and
    // index 5 gives 32. The sign entries give 1 and 3.
    const struct
    {
        int correction, sign, tax;
        QStringList writes;
    } cases[] = {
        {1, 1, 0, {"CorrectionType=1", "CalculationSign=3", "TaxType=1"}},
        {0, 0, 1, {"CorrectionType=0", "CalculationSign=1", "TaxType=2"}},
        {0, 0, 3, {"CorrectionType=0", "CalculationSign=1", "TaxType=8"}},
        {0, 0, 5, {"CorrectionType=0", "CalculationSign=1", "TaxType=32"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tax);
        page->cbCorrectionType->setCurrentIndex(c.correction);
        page->cbCalculationSign->setCurrentIndex(c.sign);
        page->cbTaxSystem->setCurrentIndex(c.tax);
        // The second version writes twelve sums first, so the three list values begin at position
        // 12.
        EXPECT_EQ(ClickAndLog(page->btnFNBuildCorrectionReceipt2).mid(12, 3), c.writes);
    }
}

TEST_F(FNOperation2ScriptedTest, ReasonActionSendsTheTagsBetweenBeginAndBuild)
{
    page->edtDocNumber->setText("П-17");
    // The time of day is set on purpose. The expected value further down is midnight of the same
    // date, which shows that the page sends the date without its time.
    page->dtpDate->setDateTime(QDateTime(QDate(2023, 12, 31), QTime(15, 45, 30)));
    const QStringList log = ClickAndLog(page->btnCorrectionReceiptWithTags);
    const double midnight = DateTimeToTDateTime(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    ASSERT_GE(log.size(), 9);
    EXPECT_EQ(log.mid(0, 9), QStringList({"FNBeginCorrectionReceipt", "TagNumber=1179", "TagType=7",
                                          "TagValueStr=П-17", "FNSendTag", "TagNumber=1178", "TagType=6",
                                          QStringLiteral("TagValueDateTime=%1").arg(midnight), "FNSendTag"}));
    // After the two tags the action goes on to the second version's build, so the sums and list
    // values lie between the ninth entry and this last one.
    EXPECT_EQ(log.last(), "FNBuildCorrectionReceipt2");

    // The first failure ends the action: nothing after it is called.
    const struct
    {
        // The codes are handed out call by call: {0, 51} lets the first tag pass and fails the
        // second. They are used up in doing so, and the 115 of the first row no longer affects the
        // begin call of the next.
        KelvoOp op;
        QList<int> codes;
        QStringList operations;
    } failures[] = {
        {KelvoOp::FNBeginCorrectionReceipt, {115}, {"FNBeginCorrectionReceipt"}},
        {KelvoOp::FNSendTag, {51}, {"FNBeginCorrectionReceipt", "FNSendTag"}},
        {KelvoOp::FNSendTag, {0, 51}, {"FNBeginCorrectionReceipt", "FNSendTag", "FNSendTag"}},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.operations.size());
        device->SetResults(f.op, f.codes);
        ClickAndLog(page->btnCorrectionReceiptWithTags);
        EXPECT_EQ(device->Operations(), f.operations);
        EXPECT_TRUE(page->Memo->toPlainText().isEmpty());
    }
}

TEST_F(FNOperation2ScriptedTest, RefusedSumNamesItsPropertyAndFormsNothing)
{
    NumberTheSums();
    // The fields are converted and written one after another. With the seventh unreadable, Summ1
    // to Summ6 have already reached the driver when the message appears, and the receipt is not
    // formed.
    page->edtSumm[7]->setText("x");
    const QStringList log = ClickAndLog(page->btnFNBuildCorrectionReceipt3);
    EXPECT_EQ(answers.Texts(), QStringList({"Некорректное значение в поле\r\n\"Summ7\""}));
    EXPECT_EQ(device->Operations(), QStringList());
    EXPECT_EQ(log, Sums(6));
}

// A registered storage with its shift open.
class FNOperation2EmulatorTest : public FNOperation2PageTest
{
protected:
    void SetUp() override
    {
        FNOperation2PageTest::SetUp();
        Fiscalize();
        ASSERT_EQ(Driver().OpenSession(), 0);
    }

    // The document is copied out of the callback, so a test can go on using it after Storage has
    // returned. Registration has already stored documents, so the list is not empty.
    FiscalDocument LastDocument()
    {
        FiscalDocument doc;
        Storage([&](EmulatedFiscalStorage &fs) { doc = fs.Documents().last(); });
        return doc;
    }
};

TEST_F(FNOperation2EmulatorTest, CorrectionWithReasonIsStoredWithItsTags)
{
    page->cbCorrectionType->setCurrentIndex(1);
    page->cbTaxSystem->setCurrentIndex(1);
    // One sum is typed with a comma and the other with a point; both must be stored as 150.50.
    page->edtSumm[1]->setText("150,5");
    page->edtSumm[2]->setText("150.5");
    page->edtDocNumber->setText("12-ab");
    page->dtpDate->setDate(QDate(2024, 2, 10));
    Click(page->btnCorrectionReceiptWithTags);
    const FiscalDocument doc = LastDocument();
    EXPECT_EQ(Lines(page->Memo), QStringList({QStringLiteral(" Номер чека              : 1"),
                                              QStringLiteral(" Номер ФД                : %1").arg(doc.number),
                                              QStringLiteral(" Фискальный признак      : %1").arg(doc.fiscalSign)}));
    EXPECT_EQ(doc.type, 31);
    TTLVParser parser;
    // The first four bytes are the outer tag's number and length; the parser is given the nested
    // tags that follow.
    parser.Parse(doc.tlv.mid(4));
    EXPECT_EQ(parser.Items().FindTag(1020)->GetText(), "150.50");
    EXPECT_EQ(parser.Items().FindTag(1031)->GetText(), "150.50");
    EXPECT_EQ(parser.Items().FindTag(1054)->AsInteger(), 1);
    EXPECT_EQ(parser.Items().FindTag(1173)->AsInteger(), 1);
    EXPECT_EQ(parser.Items().FindTag(1055)->AsInteger(), 2);
    EXPECT_EQ(parser.Items().FindTag(1179)->GetText(), "12-ab");
    ASSERT_TRUE(parser.Items().FindTag(1178));
    EXPECT_FALSE(Register()->OpenReceipt().has_value());

    // The first version after it: one sum, the expense sign.
    page->cbCalculationSign->setCurrentIndex(1);
    // The second sum still holds 150.5 from before. The first version ignores it and stores a
    // total of 7.00, and the correction type, tag 1173, is absent from its document.
    page->edtSumm[1]->setText("7");
    Click(page->btnFNBuildCorrectionReceipt);
    const FiscalDocument second = LastDocument();
    EXPECT_EQ(Lines(page->Memo).value(0), " Номер чека              : 2");
    TTLVParser v1;
    v1.Parse(second.tlv.mid(4));
    EXPECT_EQ(v1.Items().FindTag(1054)->AsInteger(), 3);
    EXPECT_EQ(v1.Items().FindTag(1020)->GetText(), "7.00");
    EXPECT_EQ(v1.Items().FindTag(1173), nullptr);
}

TEST_F(FNOperation2EmulatorTest, PageIsTidy)
{
    EXPECT_EQ(LayoutCheck::PageFindings(page.get(), {900, 640}), QStringList());
    page->resize(900, 640);
    page->show();
    // A successful build fills the memo with its three result lines, so the picture shows the page
    // with content.
    Click(page->btnFNBuildCorrectionReceipt4);
    EXPECT_EQ(Lines(page->Memo).size(), 3);
    // The picture is written only when this variable names a folder; the layout check above runs
    // in either case.
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(page->grab().save(QDir(folder).filePath("fmFNOperation2.png")));
    }
}

} // namespace
