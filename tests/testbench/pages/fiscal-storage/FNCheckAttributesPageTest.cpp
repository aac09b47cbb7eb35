/*
 * Tests the receipt attributes page at two levels. The scripted fixture records the exact property
 * writes and operations a button causes, which pins tag order, nesting and the checks made before
 * sending. The emulator fixture opens a real shift, so what the page sent can be parsed back from
 * the stored receipt. Both share the page and FillBlock from a common base, and the scripted tests
 * read the log through ClickAndLog, which starts it afresh for each click.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "support/LayoutCheck.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/untPages.h"
#include "testbench/program/PageTable.h"
#include "testbench/pages/fiscal-storage/TfmFNCheckAttributes.h"

namespace {

using FNCheckAttributes::AmountKopecks;

class FNCheckAttributesPageTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        page = std::make_unique<TfmFNCheckAttributes>();
    }

    // Block n's four edits.
    void FillBlock(int n, const char *amount, const char *sign, const char *id, const char *extra)
    {
        // Clicking toggles the box, so a block that is already ticked must be left alone.
        if (!page->CheckBox[n]->isChecked())
            Click(page->CheckBox[n]);
        // Edits are numbered from 1 in groups of four: block 1 has 1 to 4, block 2 has 5 to 8.
        page->Edit[(n - 1) * 4 + 1]->setText(QString::fromUtf8(amount));
        page->Edit[(n - 1) * 4 + 2]->setText(QString::fromUtf8(sign));
        page->Edit[(n - 1) * 4 + 3]->setText(QString::fromUtf8(id));
        page->Edit[(n - 1) * 4 + 4]->setText(QString::fromUtf8(extra));
    }

    // The click lands near the left edge, on the box itself, because the middle of a wide check
    // box can lie outside its clickable area. The using line below keeps the base overloads
    // visible, which this declaration would otherwise hide.
    static void Click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    using FiscalPageTest::Click;

    std::unique_ptr<TfmFNCheckAttributes> page;
};

class FNCheckAttributesScriptedTest : public FNCheckAttributesPageTest
{
protected:
    void SetUp() override
    {
        FNCheckAttributesPageTest::SetUp();
        device = UseScriptedDevice();
        device->SetModelParam(28, true);
        // The handler shares ownership of the counter, so it outlives SetUp. Successive begins
        // return 100, 101 and so on, which makes the parent of each nested tag recognisable in the
        // log.
        auto next = std::make_shared<int>(100);
        device->OnCall(KelvoOp::FNBeginSTLVTag, [next](KelvoState &s) {
            s.TagID = (*next)++;
            return 0;
        });
    }

    QStringList ClickAndLog(QPushButton *button)
    {
        // Both logs are emptied first, so calls and dialogs checked afterwards come from this
        // click alone.
        device->ClearLog();
        answers.Clear();
        Click(button);
        return device->Sequence();
    }

    // The writes of tag numbers and operations only, for structure checks.
    QStringList Tags(QPushButton *button)
    {
        QStringList out;
        // A line without an equals sign is an operation name; the other lines are property writes.
        for (const QString &line : ClickAndLog(button))
            if (line.startsWith("TagNumber=") || line.startsWith("TagID=") || !line.contains('='))
                out.append(line);
        return out;
    }

    std::shared_ptr<ScriptedDevice> device;
};

TEST(FNCheckAttributesAmount, KopecksComeFromTheDecimalText)
{
    // The cases change the process-wide default locale, so it is kept here and put back at the
    // end.
    const QLocale saved;
    // An empty optional means the text is refused. Digits past the second are cut, not rounded:
    // 12,349 gives 1234. 0,29 and 1,15 would lose a kopeck if a binary double were multiplied by
    // 100 and truncated. The upper limit is that of uint32_t: 42949672,95 is 4294967295 kopecks
    // and one more no longer fits.
    const struct
    {
        QLocale::Language language;
        const char *text;
        std::optional<uint32_t> kopecks;
    } cases[] = {
        {QLocale::Russian, "12.5", 1250},        {QLocale::Russian, "12,5", 1250},
        {QLocale::Russian, "0,29", 29},          {QLocale::Russian, "1,15", 115},
        {QLocale::Russian, "12,349", 1234},      {QLocale::Russian, "42949672,95", 4294967295u},
        {QLocale::Russian, "42949672,96", {}},   {QLocale::Russian, "-1", {}},
        {QLocale::Russian, "1 000", {}},         {QLocale::Russian, "abc", {}},
        {QLocale::Russian, "0", 0},              {QLocale::Russian, "1,5e2", 15000},
        {QLocale::English, "12.5", {}},          {QLocale::English, "12", 1200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(AmountKopecks(QString::fromUtf8(c.text)), c.kopecks);
    }
    QLocale::setDefault(saved);
}

TEST_F(FNCheckAttributesScriptedTest, PaymentBlocksAreCheckedBeforeAnythingIsSent)
{
    EXPECT_FALSE(page->Button1->isEnabled());
    EXPECT_FALSE(page->Edit[1]->isEnabled());
    // Ticking block 2 enables its own edits, which start at 5, and leaves those of block 1
    // disabled.
    Click(page->CheckBox[2]);
    EXPECT_TRUE(page->Button1->isEnabled());
    EXPECT_TRUE(page->Edit[5]->isEnabled());
    EXPECT_FALSE(page->Edit[1]->isEnabled());
    Click(page->CheckBox[2]);
    EXPECT_FALSE(page->Button1->isEnabled());

    // The sign must fit 0 to 255, an identifier of blanks counts as missing, and the amount must
    // be neither negative nor above the uint32_t range in kopecks.
    const struct
    {
        int block;
        const char *amount, *sign, *id;
        const char *message; // nullptr: sent
    } cases[] = {
        {2, "1", "256", "x", "Признак способа оплаты в блоке \"Оплата безналичными 2\" имеет недопустимое значение. [0..255]"},
        {2, "1", "255", "x", nullptr},
        {1, "1", "1", "   ", "Не указан идентификатор оплаты в блоке \"Оплата безналичными 1\""},
        {4, "-1", "1", "x", "Неверно указана сумма в блоке \"Оплата безналичными 4\""},
        {5, "42949672,96", "1", "x", "Неверно указана сумма в блоке \"Оплата безналичными 5\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block);
        FillBlock(c.block, c.amount, c.sign, c.id, "");
        const QStringList log = ClickAndLog(page->Button1);
        if (c.message) {
            // An empty log shows that the refusal came before even a property was written.
            EXPECT_EQ(log, QStringList());
            ASSERT_EQ(answers.Count(), 1);
            EXPECT_EQ(answers.Last().text, QStringLiteral("Ошибка в параметрах:\r\n") + QString::fromUtf8(c.message));
            EXPECT_EQ(answers.Last().icon, Dialogs::DialogIcon::Error);
            EXPECT_EQ(answers.Last().buttons, TMsgDlgButtons(mbOK));
        } else {
            EXPECT_EQ(answers.Count(), 0);
            EXPECT_EQ(log.last(), "FNSendSTLVTag");
        }
        // Unticking the block leaves the next case as the only one checked and sent.
        Click(page->CheckBox[c.block]);
    }
}

TEST_F(FNCheckAttributesScriptedTest, PaymentsGoAsNestedStructures)
{
    FillBlock(1, "12,5", "1", "abc", "");
    // TagID=0 opens 1234 outermost. The first begin returns 100, which becomes the parent of 1235,
    // and the second returns 101, the parent of the four members. The amount 12,5 travels as 1250
    // in a field of 6 bytes, and the empty extra text is still sent as tag 1238.
    EXPECT_EQ(ClickAndLog(page->Button1),
              QStringList({"TagID=0", "TagNumber=1234", "FNBeginSTLVTag", "TagID=100", "TagNumber=1235",
                           "FNBeginSTLVTag", "TagID=101", "TagNumber=1082", "TagType=3", "TagValueVLN=1250",
                           "TagValueLength=6", "FNAddTag", "TagID=101", "TagNumber=1236", "TagType=0",
                           "TagValueInt=1", "FNAddTag", "TagID=101", "TagNumber=1237", "TagType=7",
                           "TagValueStr=abc", "FNAddTag", "TagID=101", "TagNumber=1238", "TagType=7", "TagValueStr=",
                           "FNAddTag", "FNSendSTLVTag"}));
    // A failed begin or add goes on; a failed send ends it with its code.
    device->SetResults(KelvoOp::FNAddTag, {51, 51});
    // Two of the four adds fail, yet all four are made and the structure is still sent.
    ClickAndLog(page->Button1);
    EXPECT_EQ(device->Operations().last(), "FNSendSTLVTag");
    EXPECT_EQ(device->CallCount(KelvoOp::FNAddTag), 4);
    device->SetResults(KelvoOp::FNSendSTLVTag, {51});
    ClickAndLog(page->Button1);
    EXPECT_EQ(Driver().ResultCode, 51);
    // Under a point locale the fraction is refused.
    QLocale::setDefault(QLocale(QLocale::English));
    // Block 1 is unticked so that the message below can only come from block 3.
    Click(page->CheckBox[1]);
    FillBlock(3, "12.5", "1", "abc", "");
    EXPECT_EQ(ClickAndLog(page->Button1), QStringList());
    EXPECT_EQ(answers.Texts(), QStringList({"Ошибка в параметрах:\r\nНеверно указана сумма в блоке \"Оплата безналичными 3\""}));
}

TEST_F(FNCheckAttributesScriptedTest, CorrectionDataSendsTheReasonByType)
{
    page->dtpDate->setDate(QDate(2024, 1, 2));
    EXPECT_FALSE(page->edtDocNumber->isEnabled());
    // Keeps just the tag numbers, in the order written; the prefix cut off is ten characters long.
    auto tags = [this] {
        QStringList numbers;
        for (const QString &line : ClickAndLog(Button(*page, "btnSendCorrectionData")))
            if (line.startsWith("TagNumber="))
                numbers.append(line.mid(10));
        return numbers;
    };
    // With the first correction type no 1179 is sent. The second type enables the document number
    // and puts 1179 between the other two.
    EXPECT_EQ(tags(), QStringList({"1173", "1178"}));
    page->cbCorrectionType->setCurrentIndex(1);
    EXPECT_TRUE(page->edtDocNumber->isEnabled());
    EXPECT_EQ(tags(), QStringList({"1173", "1179", "1178"}));
    // The date goes last and carries midnight as its time.
    EXPECT_DOUBLE_EQ(device->Calls().last().state.TagValueDateTime,
                     DateTimeToTDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0))));
    EXPECT_EQ(device->Calls().first().state.TagValueInt, 1);
}

TEST_F(FNCheckAttributesScriptedTest, StructuresHoldTheTickedMembers)
{
    page->edtOperationID->setText("300");
    // The adds overwrite TagNumber, so 1270 is written again just before the send.
    EXPECT_EQ(Tags(Button(*page, "btnSendOperationRequisite")),
              QStringList({"TagID=0", "TagNumber=1270", "FNBeginSTLVTag", "TagNumber=1271", "FNAddTag",
                           "TagNumber=1272", "FNAddTag", "TagNumber=1273", "FNAddTag", "TagNumber=1270",
                           "FNSendSTLVTag"}));
    // Call 0 is the begin, so call 1 is the add of 1271.
    EXPECT_EQ(device->Calls()[1].state.TagValueInt, 44);
    page->chkOperationID->setChecked(false);
    page->chkOperationDateTime->setChecked(false);
    EXPECT_EQ(Tags(Button(*page, "btnSendOperationRequisite")),
              QStringList({"TagID=0", "TagNumber=1270", "FNBeginSTLVTag", "TagNumber=1272", "FNAddTag",
                           "TagNumber=1270", "FNSendSTLVTag"}));
    // An empty id stops before the structure is opened.
    page->chkOperationID->setChecked(true);
    page->edtOperationID->clear();
    // The id is converted before the begin, so a bad one leaves no structure half open.
    EXPECT_EQ(ClickAndLog(Button(*page, "btnSendOperationRequisite")), QStringList());
    EXPECT_EQ(answers.Texts(), QStringList({"'' is not a valid integer value"}));

    // Customer data: the ticked members in order, the document type's code.
    page->chkCustomerINN->setChecked(false);
    page->cbCustomerDocumentType->setCurrentIndex(13);
    QStringList customer = Tags(Button(*page, "btnSendCustomerData"));
    EXPECT_EQ(customer, QStringList({"TagID=0", "TagNumber=1256", "FNBeginSTLVTag", "TagNumber=1227", "FNAddTag",
                                     "TagNumber=1243", "FNAddTag", "TagNumber=1244", "FNAddTag", "TagNumber=1245",
                                     "FNAddTag", "TagNumber=1246", "FNAddTag", "TagNumber=1254", "FNAddTag",
                                     "TagNumber=1256", "FNSendSTLVTag"}));
    // After the begin at 0, the adds of 1227, 1243 and 1244 take 1 to 3, so index 4 is the add of
    // 1245, which holds the code for list entry 13.
    EXPECT_EQ(device->Calls()[4].state.TagValueStr, "40");

    // After a failed add the next structure still starts outermost.
    device->SetResults(KelvoOp::FNAddTag, {51});
    // Here the first failed add ends the work without a send, unlike the payment blocks, which
    // carry on.
    Tags(Button(*page, "btnSendIndustryRequisite"));
    EXPECT_EQ(device->Operations(), QStringList({"FNBeginSTLVTag", "FNAddTag"}));
    EXPECT_EQ(Tags(Button(*page, "btnSendIndustryRequisiteOperation")),
              QStringList({"ReadModelParamValue", "TagID=0", "TagNumber=1260", "FNBeginSTLVTag", "TagNumber=1262", "FNAddTag",
                           "TagNumber=1263", "FNAddTag", "TagNumber=1264", "FNAddTag", "TagNumber=1265",
                           "FNAddTag", "TagNumber=1260", "FNSendSTLVTagOperation"}));
}

TEST_F(FNCheckAttributesScriptedTest, WithoutCashCoreTheItemGetsSeparateTags)
{
    // With parameter 28 off no structure is opened: the members go one by one through
    // FNSendTagOperation. Three calls remain of the four members because the document number is
    // unticked.
    device->SetModelParam(28, false);
    page->chkIndustryDocNumber->setChecked(false);
    ClickAndLog(Button(*page, "btnSendIndustryRequisiteOperation"));
    EXPECT_EQ(device->Operations(), QStringList({"ReadModelParamValue", "FNSendTagOperation", "FNSendTagOperation",
                                                 "FNSendTagOperation"}));
}

TEST_F(FNCheckAttributesScriptedTest, InternetSignKeepsTheAdministratorPassword)
{
    Driver().SysAdminPassword = 29;
    Driver().Password = 1;
    // With nothing typed in the password edit the page uses SysAdminPassword, and the driver keeps
    // it afterwards: Password goes from 1 to 29. A typed value takes precedence, as the 77 below
    // shows.
    ClickAndLog(Button(*page, "btnTag1125"));
    EXPECT_EQ(device->Calls().last().state.Password, 29);
    EXPECT_EQ(Driver().Password, 29);
    page->edtAdminPassword->setText("77");
    ClickAndLog(Button(*page, "btnTag1125"));
    EXPECT_EQ(Driver().Password, 77);
    EXPECT_EQ(page->edtAdminPassword->echoMode(), QLineEdit::Password);
}

// A registered storage with an open shift and an open receipt with one item.
class FNCheckAttributesEmulatorTest : public FNCheckAttributesPageTest
{
protected:
    void SetUp() override
    {
        FNCheckAttributesPageTest::SetUp();
        Register()->SetModelParam(28, true);
        Fiscalize();
        ASSERT_EQ(Driver().OpenSession(), 0);
    }

    FiscalDocument LastDocument()
    {
        FiscalDocument doc;
        // The document is copied out inside the callback, so the caller holds its own copy rather
        // than a reference into the storage.
        Storage([&](EmulatedFiscalStorage &fs) { doc = fs.Documents().last(); });
        return doc;
    }
};

TEST_F(FNCheckAttributesEmulatorTest, ReceiptHoldsTheAttributesSent)
{
    TDriver &d = Driver();
    d.CheckType = 0;
    ASSERT_EQ(d.OpenCheck(), 0);
    d.CheckType = 1;
    d.Tax1 = 1;
    d.PaymentTypeSign = 4;
    d.PaymentItemSign = 1;
    d.Price = Currency(10);
    d.Quantity = 1.0;
    d.StringForPrinting = QStringLiteral("Товар");
    // The item has to be registered before the buttons are clicked, because the industry requisite
    // for an operation ends up inside it.
    ASSERT_EQ(d.FNOperation(), 0);

    page->edtCustomerEmail->setText("buyer@example.com");
    page->edtUserAttributeName->setText("Имя");
    page->edtUserAttributeValue->setText("Значение");
    page->edtCustomer->setText("Иванов");
    page->edtCustomerINN->setText("7700000000");
    page->edtCustomerDocumentData->setText("4500 123456");
    page->edtCustomerAddress->setText("Москва");
    page->edtIndustryDocNumber->setText("12");
    page->edtIndustryReqValue->setText("v");
    FillBlock(1, "10", "1", "card", "");
    // The clicks fall between the item and the closing of the receipt, so that the attributes
    // become part of this document.
    for (const char *name : {"btnFnSendCustomerEmail", "btnSendUserAttribute", "btnSendCustomerData", "Button1",
                             "btnSendIndustryRequisiteOperation"}) {
        SCOPED_TRACE(name);
        Click(Button(*page, name));
        EXPECT_EQ(d.ResultCode, 0);
    }
    d.Summ1 = Currency(10);
    d.TaxType = 1;
    ASSERT_EQ(d.FNCloseCheckEx(), 0);

    TTLVParser parser;
    // The first four bytes of the stored document precede its tags and are skipped; parsing from 0
    // would take them for a tag.
    parser.Parse(LastDocument().tlv.mid(4));
    EXPECT_EQ(parser.Items().FindTag(1008)->GetText(), "buyer@example.com");
    EXPECT_EQ(parser.Items().FindTag(1084)->Items().FindTag(1085)->GetText(), "Имя");
    const TTLVTag *customer = parser.Items().FindTag(1256);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->Items().FindTag(1227)->GetText(), "Иванов");
    // The document type was left at its initial choice, whose code is 21.
    EXPECT_EQ(customer->Items().FindTag(1245)->GetText(), "21");
    const TTLVTag *payments = parser.Items().FindTag(1234);
    ASSERT_TRUE(payments);
    const TTLVTag *payment = payments->Items().FindTag(1235);
    ASSERT_TRUE(payment);
    // The 10 typed in the block was sent in kopecks and reads back with two decimals.
    EXPECT_EQ(payment->Items().FindTag(1082)->GetText(), "10.00");
    EXPECT_EQ(payment->Items().FindTag(1237)->GetText(), "card");
    const TTLVTag *item = parser.Items().FindTag(1059);
    ASSERT_TRUE(item);
    // The requisite must be nested in the item, 1059, and not stand at receipt level.
    ASSERT_TRUE(item->Items().FindTag(1260));
    EXPECT_EQ(item->Items().FindTag(1260)->Items().FindTag(1264)->GetText(), "12");
}

// In the program, so the result panel shows the refusal.
TEST_F(FNCheckAttributesEmulatorTest, InternetSignNeedsTheAdministrator)
{
    TDriver &d = Driver();
    d.CheckType = 0;
    ASSERT_EQ(d.OpenCheck(), 0);
    TfmMain main(PageTable());
    auto *p = main.Pages().PageByClass<TfmFNCheckAttributes>();
    ASSERT_TRUE(p);
    p->edtAdminPassword->setText("1"); // the operator's
    Click(Button(*p, "btnTag1125"));
    EXPECT_TRUE(main.edtResult->text().startsWith("(79)")) << main.edtResult->text().toStdString();
    // An empty edit falls back to the administrator's password, so the same button now succeeds.
    p->edtAdminPassword->clear();
    Click(Button(*p, "btnTag1125"));
    EXPECT_EQ(main.edtResult->text(), "(0) Ошибок нет");
    EXPECT_EQ(d.Password, d.SysAdminPassword);
}

TEST_F(FNCheckAttributesEmulatorTest, PageIsTidyAndWheelScrolls)
{
    EXPECT_EQ(LayoutCheck::PageFindings(page.get(), {820, 600}), QStringList());
    page->resize(820, 600);
    page->show();
    QScrollBar *bar = page->ScrollBox1->verticalScrollBar();
    // Without a scroll range the wheel check below would have nothing to move.
    ASSERT_GT(bar->maximum(), 0);
    // A delta of -120 is one wheel notch downwards, expected to move the bar by 12.
    QWheelEvent down(QPointF(50, 50), page->ScrollBox1->mapToGlobal(QPoint(50, 50)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->ScrollBox1->viewport(), &down);
    EXPECT_EQ(bar->value(), 12);
    EXPECT_TRUE(down.isAccepted());
    // Pictures are taken only when the variable names a folder; otherwise the test ends here.
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    int shot = 0;
    // Each shot moves one page down and the last is clamped to the end. With a maximum of 500 and
    // a page of 300 the positions are 0, 300 and 500: the third step, 600, is clamped and then
    // ends the loop.
    for (int position = 0;; position += bar->pageStep()) {
        bar->setValue(std::min(position, bar->maximum()));
        EXPECT_TRUE(page->grab().save(QDir(folder).filePath(QStringLiteral("fmFNCheckAttributes-%1.png").arg(++shot))));
        if (position >= bar->maximum())
            break;
    }
}

} // namespace
