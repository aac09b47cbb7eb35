/*
 * Exercises the receipt page from opening to closing, together with the agent page whose tags its
 * combined action sends and the dialog holding the extra payments. The scripted tests compare the
 * exact order of property writes and calls and the messages for bad input. The emulator tests run
 * whole receipts and look at the result codes, the printed lines and the tags in the stored
 * documents. Both pages live in one page list, because the receipt page finds the agent page
 * through it, and the dialog is reached through a global pointer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/program/PageTable.h"
#include "testbench/frame/untPages.h"
#include "testbench/pages/fiscal-storage/TfmExPayments.h"
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"
#include "testbench/pages/fiscal-storage/TfmFNOperation.h"

namespace {

// The first message names the driver property, such as Price or Summ16. The one for an overlong
// text names the field's caption instead, such as "Количество".
const QString BadAmount = QStringLiteral("Некорректное значение в поле\r\n\"%1\"");
const QString TooLong = QStringLiteral("Некорректное значение в поле \"%1\"");
const QString NotAFloat = QStringLiteral("'%1' is not a valid floating point value");

// The receipt page and the agent page in one page list, the extra-payment
// dialog as the program has it.
class FNOperationPageTest : public FiscalPageTest
{
protected:
    // The dialog and its global pointer are in place before the page is created. SetOwner hands
    // both pages to the list, which from then on deletes them.
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        exPayments = std::make_unique<TfmExPayments>();
        fmExPayments = exPayments.get();
        pages = std::make_unique<TPages>();
        page = new TfmFNOperation;
        page->SetOwner(pages.get());
        agent = new TfmFNAgent;
        agent->SetOwner(pages.get());
    }

    // The pages go first, while the dialog they work with still exists. The global pointer is
    // cleared before the dialog is destroyed, so it never points to a deleted object.
    void TearDown() override
    {
        pages.reset();
        fmExPayments = nullptr;
        exPayments.reset();
        FiscalPageTest::TearDown();
    }

    QStringList Memo() const { return Lines(page->memResult); }

    // Empties the device log and the recorded messages before clicking, so both describe this
    // action alone. Only the scripted tests may call it, as device is null in the others.
    QStringList ClickAndLog(QPushButton *button)
    {
        device->ClearLog();
        answers.Clear();
        Click(button);
        return device->Sequence();
    }

    // The position's writes with the page's initial values.
    static QStringList DefaultPosition()
    {
        // The combined action begins with the same sequence, so tests also use the length of this
        // list to skip to the tags that follow it.
        return {"TaxValueEnabled=false", "Summ1Enabled=false", "CheckType=1", "TaxValue=0", "Tax1=1", "Summ1=0",
                "PaymentTypeSign=1", "PaymentItemSign=1", "Department=0", "Price=100", "Quantity=1",
                "StringForPrinting=Товар", "MeasureUnit=0", "DivisionalQuantity=false", "Numerator=1",
                "Denominator=1", "FNOperation"};
    }

    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<TfmExPayments> exPayments;
    std::unique_ptr<TPages> pages;
    // Plain pointers to pages owned by the list. A test that takes a page out of the list must
    // delete it itself.
    TfmFNOperation *page = nullptr;
    TfmFNAgent *agent = nullptr;
};

class FNOperationScriptedTest : public FNOperationPageTest
{
protected:
    void SetUp() override
    {
        FNOperationPageTest::SetUp();
        device = UseScriptedDevice();
    }
};

// Reads the values stored behind the entries, which are what the page sends; they need not follow
// the index.
QList<int> Values(const QComboBox *box)
{
    QList<int> values;
    for (int i = 0; i < box->count(); ++i)
        values.append(box->itemData(i).toInt());
    return values;
}

TEST_F(FNOperationPageTest, ListsCarryTheirValuesAndHintsTheirLines)
{
    QList<int> subjects;
    // The subjects run from 1 to 33 without 28 and 29. From there on the index no longer follows
    // the number: entry 27, counted from zero, is 30.
    for (int v = 1; v <= 33; ++v)
        if (v != 28 && v != 29)
            subjects.append(v);
    EXPECT_EQ(Values(page->cbPaymentItemSign), subjects);
    EXPECT_EQ(page->cbPaymentItemSign->itemText(27), "30. АТНМ");
    EXPECT_EQ(Values(page->cbMeasureUnit), QList<int>({0, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 70,
                                                       71, 72, 73, 80, 81, 82, 83, 255}));
    // The value 8 is missing, so the fourth entry is 16 and the fifth 32.
    EXPECT_EQ(Values(page->cbTaxSystem), QList<int>({1, 2, 4, 16, 32}));
    EXPECT_EQ(page->cbTaxSystem->itemText(2), "УСНДМР");
    EXPECT_EQ(page->cbTax1->count(), 12);
    EXPECT_EQ(page->cbTax1->itemText(11), "НДС 22/122");
    EXPECT_EQ(page->cbPaymentTypeSign->itemText(6), "7. Оплата кредита");
    EXPECT_EQ(page->cbDepartment->count(), 17);
    EXPECT_EQ(page->cbDepartment->itemText(16), "16 отдел");
    for (const QComboBox *box : page->findChildren<QComboBox *>()) {
        EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEditable());
    }

    // The escape is the Cyrillic capital letter С inside an otherwise Latin word. A comparison
    // with the all-Latin spelling would fail although both look alike on the screen.
    EXPECT_EQ(page->btnCashIncome->toolTip(), QString::fromUtf8("CashIn\u0421ome"));
    EXPECT_EQ(page->btnCashOutcome->toolTip(), QString::fromUtf8("CashOut\u0421ome"));
    EXPECT_EQ(page->edtName->toolTip(), "StringforPrinting\nНаименование предмета расчета");
    EXPECT_EQ(page->edtSumm1Position->toolTip(), "Summ1\nРассчитананя пользователем сумма позиции");
    EXPECT_EQ(page->cbMeasureUnit->toolTip(), "MeasureUnit\nМера количества предм. расч, ФФД 1.2");
    // This one name starts with a capital letter, unlike the other tax fields. The closing test
    // looks the edits up by name and depends on the difference.
    EXPECT_EQ(page->EdtTaxValue9->objectName(), "EdtTaxValue9");
    EXPECT_TRUE(page->btnCancelCheck->toolTip().isEmpty());
    EXPECT_EQ(page->lblAgent->text(), "*Данные агента указываются на закладке \"Агент\"");

    // Typing stops at the limit; digits only where the field says so.
    page->edtQuantity->clear();
    // The limit applies to typing, so the text is entered as key strokes. setText gets past it,
    // and a later test uses that to place 1025 characters in this edit.
    QTest::keyClicks(page->edtQuantity, QString(30, QLatin1Char('7')));
    EXPECT_EQ(page->edtQuantity->text().size(), 25);
    page->chkDivisionalQuantity->setChecked(true);
    page->edtNumerator->clear();
    QTest::keyClicks(page->edtNumerator, "1a2,3");
    EXPECT_EQ(page->edtNumerator->text(), "123");
}

// In the program the combined action finds the agent page among all pages.
TEST_F(FiscalPageTest, CombinedActionInTheMainWindow)
{
    Fiscalize();
    ASSERT_EQ(Driver().OpenSession(), 0);
    // The main window builds its pages from the program's own page table, so the search for the
    // agent page runs over the real list and not over the fixture's two pages.
    TfmMain main(PageTable());
    auto *p = main.Pages().PageByClass<TfmFNOperation>();
    ASSERT_TRUE(p);
    Click(p->btnOpenCheck);
    Click(p->btnFNOperationAgent);
    EXPECT_EQ(main.edtResult->text(), "(0) Ошибок нет");
    const std::optional<EmulatedReceipt> receipt = Register()->OpenReceipt();
    ASSERT_TRUE(receipt.has_value());
    ASSERT_EQ(receipt->items.size(), 1);
    // C604 is tag 1222 in little-endian order, 0100 the length 1, and 00 the value: with no agent
    // box ticked, the sign is sent as zero.
    EXPECT_TRUE(receipt->items[0].tags.startsWith(QByteArray::fromHex("c604010000")));
}

TEST_F(FNOperationScriptedTest, PositionWritesItsPropertiesInOrder)
{
    page->memResult->setPlainText("old");
    EXPECT_EQ(ClickAndLog(page->btnFNOperation), DefaultPosition());
    EXPECT_TRUE(Memo().isEmpty());

    // Every list sends its own value; the boxes and the fraction go as they are.
    page->chbTaxValue->setChecked(true);
    page->chkSumm1EnabledPosition->setChecked(true);
    page->edtTaxValue->setText("1,5");
    page->edtSumm1Position->setText("99.99");
    page->cbCheckType->setCurrentIndex(3);
    page->cbTax1->setCurrentIndex(11);
    page->cbPaymentTypeSign->setCurrentIndex(6);
    // The subject list ends with 30, 31, 32, 33, so the fourth entry from the end is 30. The last
    // unit of measure is 255.
    page->cbPaymentItemSign->setCurrentIndex(page->cbPaymentItemSign->count() - 4);
    page->cbMeasureUnit->setCurrentIndex(page->cbMeasureUnit->count() - 1);
    page->cbDepartment->setCurrentIndex(16);
    // The price is rounded to two decimals on its way to the driver, 12,345 becoming 12.35. The
    // comma is accepted as the separator, as in the quantity and the tax value.
    page->edtPrice->setText("12,345");
    page->edtQuantity->setText("0,25");
    page->edtName->setText("Работа");
    page->chkDivisionalQuantity->setChecked(true);
    page->edtNumerator->setText("1");
    page->edtDenominator->setText("3");
    EXPECT_EQ(ClickAndLog(page->btnFNOperation),
              QStringList({"TaxValueEnabled=true", "Summ1Enabled=true", "CheckType=4", "TaxValue=1.5", "Tax1=12",
                           "Summ1=99.99", "PaymentTypeSign=7", "PaymentItemSign=30", "Department=16", "Price=12.35",
                           "Quantity=0.25", "StringForPrinting=Работа", "MeasureUnit=255",
                           "DivisionalQuantity=true", "Numerator=1", "Denominator=3", "FNOperation"}));
    // The result of the plain position is not tested.
    device->SetResults(KelvoOp::FNOperation, {2});
    EXPECT_EQ(ClickAndLog(page->btnFNOperation).last(), "FNOperation");
    EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST_F(FNOperationScriptedTest, ReceiptTypesMapForOpeningAndPosition)
{
    // Opening and position number the same four entries differently. Opening maps them to 0, 2, 1,
    // 3, while a position sends the index plus one, so the second entry opens with 2 and its
    // position also carries 2, but the third gives 1 and 3.
    const int opening[] = {0, 2, 1, 3};
    for (int entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(entry);
        page->cbCheckType->setCurrentIndex(entry);
        EXPECT_EQ(ClickAndLog(page->btnOpenCheck), QStringList({QStringLiteral("CheckType=%1").arg(opening[entry]),
                                                                "OpenCheck"}));
        EXPECT_EQ(ClickAndLog(page->btnFNOpenCorrectionReceipt),
                  QStringList({QStringLiteral("CheckType=%1").arg(opening[entry]), "FNOpenCheckCorrection"}));
        // The position writes its two Enabled flags first, which puts CheckType at index 2.
        EXPECT_EQ(ClickAndLog(page->btnFNOperation).value(2), QStringLiteral("CheckType=%1").arg(entry + 1));
    }
}

// The quantity and the amounts under a point and a comma locale: what is sent,
// or the message and no operation.
TEST_F(FNOperationScriptedTest, QuantityAndAmountsByCase)
{
    // A case expects either a write or an error; the one that does not apply is left empty. An
    // empty error also means that the operation must have been called.
    struct Case
    {
        const char *name;
        QLocale::Language language;
        bool combined; // "Добавить позицию v2 + Агент*"
        QString quantity;
        QString price;
        bool fractional;
        QString sent;  // the Quantity or Price written, empty when refused
        QString error; // the message, empty for none
    };
    // One character more than the 1024 that are accepted.
    const QString longText(1025, QLatin1Char('1'));
    // The plain position accepts a comma or a point under either locale; the combined action reads
    // the quantity once, by the locale's separator, and refuses "1,5" under English. A group
    // separator is never accepted: "1,000.5" turns into "1.000.5", which is what the message
    // quotes.
    const Case cases[] = {
        {"comma under point", QLocale::English, false, "1,5", "100", false, "Quantity=1.5", {}},
        {"comma under point, single parse", QLocale::English, true, "1,5", "100", false, {}, NotAFloat.arg("1,5")},
        {"point under comma", QLocale::Russian, false, "1.5", "100", false, "Quantity=1.5", {}},
        {"locale's own", QLocale::Russian, true, "2,5", "100", false, "Quantity=2.5", {}},
        {"group and point", QLocale::English, false, "1,000.5", "100", false, {}, NotAFloat.arg("1.000.5")},
        {"group and point, comma locale", QLocale::Russian, false, "1,000.5", "100", false, {},
         NotAFloat.arg("1.000.5")},
        {"empty quantity", QLocale::Russian, false, "", "100", false, {}, NotAFloat.arg("")},
        {"1025 characters", QLocale::Russian, false, longText, "100", false, {}, TooLong.arg("Количество")},
        {"empty price", QLocale::Russian, false, "1", "", false, {}, BadAmount.arg("Price")},
        {"price rounded", QLocale::Russian, false, "1", "12,345", false, "Price=12.35", {}},
        {"fractional: still parsed", QLocale::Russian, false, "2", "100", true, "Quantity=2", {}},
        {"fractional: a bad quantity stops", QLocale::Russian, false, "x", "100", true, {}, NotAFloat.arg("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the program's default locale, so it has to come before the click that makes the
        // page read the numbers.
        QLocale::setDefault(QLocale(c.language));
        page->edtQuantity->setText(c.quantity);
        page->edtPrice->setText(c.price);
        page->chkDivisionalQuantity->setChecked(c.fractional);
        // Ticking the fraction disables the quantity edit, but its text is still read and sent. A
        // bad quantity therefore stops the action even while the edit is disabled.
        EXPECT_EQ(page->edtQuantity->isEnabled(), !c.fractional);
        const QStringList log = ClickAndLog(c.combined ? page->btnFNOperationAgent : page->btnFNOperation);
        EXPECT_EQ(answers.Texts(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(log.contains("FNOperation"), c.error.isEmpty());
        if (!c.sent.isEmpty()) {
            EXPECT_TRUE(log.contains(c.sent)) << log.join(' ').toStdString();
        }
        // A refusal must not leave the button disabled.
        EXPECT_TRUE(page->btnFNOperation->isEnabled());
    }
}

TEST_F(FNOperationScriptedTest, ClosingsWriteTheirVersionsSumsAndTheDialogsConfirmedOnes)
{
    page->edtSumm1->setText("300");
    page->edtSumm2->setText("1,5");
    page->edtSumm14->setText("14");
    // Each tax field gets its own number, so the log shows which fields a version sends and
    // whether any are swapped. The ninth is looked up under its differently spelled name.
    for (int n = 1; n <= 12; ++n)
        page->findChild<QLineEdit *>(QString(n == 9 ? "EdtTaxValue%1" : "edtTaxValue%1").arg(n))
            ->setText(QString::number(n));
    page->edtRoundingSumm->setText("7");
    page->cbTaxSystem->setCurrentIndex(4);
    exPayments->Field(3)->setText("3");
    exPayments->Field(13)->setText("13,13");
    // Only confirmed sums count. UpdateObject takes over 3 and 13,13; the 333 typed afterwards
    // stays in the edit, so the closing still sends Summ3=3.
    exPayments->UpdateObject(); // as its OK does
    exPayments->Field(3)->setText("333"); // typed, never confirmed

    // Payments 3 and 13 come from the dialog, 1, 2 and 14 from the page, and those left untouched
    // go out as 0. This version sends the first six tax values although twelve are filled in.
    QStringList v2 = {"Summ1=300", "Summ2=1.5", "Summ3=3"};
    for (int n = 4; n <= 12; ++n)
        v2 << QStringLiteral("Summ%1=0").arg(n);
    v2 << "Summ13=13.13" << "Summ14=14" << "Summ15=0" << "Summ16=0";
    for (int n = 1; n <= 6; ++n)
        v2 << QStringLiteral("TaxValue%1=%1").arg(n);
    v2 << "RoundingSumm=7" << "TaxType=32" << "StringForPrinting=Строка для печати" << "FNCloseCheckEx";
    EXPECT_EQ(ClickAndLog(page->btnFNCloseCheckEx), v2);
    // Amounts are held in ten-thousandths, so the confirmed 3 is 30000.
    EXPECT_EQ(page->ExPayments()[3], 30000);

    const struct
    {
        QPushButton *button;
        int vatCount;
        const char *op;
    } versions[] = {{page->FNCloseCheckEx3, 10, "FNCloseCheckEx3"}, {page->FNCloseCheckEx4, 12, "FNCloseCheckEx4"}};
    for (const auto &v : versions) {
        SCOPED_TRACE(v.op);
        const QStringList log = ClickAndLog(v.button);
        // The check works both ways: values up to the version's count must be in the log, and
        // those above it must not.
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(log.contains(QStringLiteral("TaxValue%1=%1").arg(n)), n <= v.vatCount) << n;
        EXPECT_EQ(log.last(), v.op);
    }
}

TEST_F(FNOperationScriptedTest, ClosingResultLinesOnlyOnSuccess)
{
    device->OnCall(KelvoOp::FNCloseCheckEx4, [](KelvoState &s) {
        s.Change = Currency(12.5);
        s.DocumentNumber = 5;
        // The driver's field is a signed 32-bit number. The same bits read as unsigned are
        // 4294967296 - 294967296 = 4000000000, and that is what the memo has to show.
        s.FiscalSign = -294967296;
        return 0;
    });
    page->memResult->setPlainText("old");
    ClickAndLog(page->FNCloseCheckEx4);
    EXPECT_EQ(Memo(), QStringList({"Сдача: 12,50", "№ ФД : 5", "ФП   : 4000000000"}));
    // With PointPosition off the change is shown without decimals, so 12.5 appears as 12.
    Driver().PointPosition = false;
    ClickAndLog(page->FNCloseCheckEx4);
    EXPECT_EQ(Memo().value(0), "Сдача: 12");

    // A failed closing still clears the memo, so the lines of the previous receipt cannot be
    // mistaken for its result.
    device->SetResults(KelvoOp::FNCloseCheckEx4, {69});
    ClickAndLog(page->FNCloseCheckEx4);
    EXPECT_TRUE(Memo().isEmpty());

    // A rounding that is no whole number stops before the closing.
    for (const QString &text : {QString(), QStringLiteral("1,5")}) {
        page->edtRoundingSumm->setText(text);
        const QStringList log = ClickAndLog(page->btnFNCloseCheckEx);
        EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'%1' is not a valid integer value").arg(text)});
        EXPECT_FALSE(log.contains("FNCloseCheckEx"));
        // The rounding is written before the tax system, so the stop at the rounding also keeps
        // TaxType from being sent.
        EXPECT_FALSE(log.contains("TaxType=1"));
    }
    // A bad sum names its field.
    page->edtRoundingSumm->setText("0");
    page->edtSumm16->setText("16 руб");
    EXPECT_FALSE(ClickAndLog(page->btnFNCloseCheckEx).contains("FNCloseCheckEx"));
    EXPECT_EQ(answers.Texts(), QStringList{BadAmount.arg("Summ16")});
}

TEST_F(FNOperationScriptedTest, CancelCashSubtotalAndTheOtherButtons)
{
    page->memResult->setPlainText("old");
    // The result of the cancellation is not tested: OperationBlockFirstString is reset to 0 even
    // after 115.
    device->SetResults(KelvoOp::SysAdminCancelCheck, {115});
    EXPECT_EQ(ClickAndLog(page->btnCancelCheck), QStringList({"SysAdminCancelCheck", "OperationBlockFirstString=0"}));
    EXPECT_TRUE(Memo().isEmpty());

    // Cash keeps the memo; a text beyond 1024 characters is refused first.
    page->memResult->setPlainText("old");
    page->edtSumm1->setText("10,5");
    EXPECT_EQ(ClickAndLog(page->btnCashIncome), QStringList({"Summ1=10.5", "CashIncome"}));
    EXPECT_EQ(ClickAndLog(page->btnCashOutcome), QStringList({"Summ1=10.5", "CashOutcome"}));
    // The length is checked before the sum is converted or written, so the log stays empty. The
    // message uses the field's caption, not the property name.
    page->edtSumm1->setText(QString(1025, QLatin1Char('1')));
    EXPECT_EQ(ClickAndLog(page->btnCashIncome), QStringList());
    EXPECT_EQ(answers.Texts(), QStringList{TooLong.arg("Сумма 1")});
    EXPECT_EQ(ClickAndLog(page->btnContinuePrint), QStringList({"ContinuePrint"}));
    EXPECT_EQ(ClickAndLog(page->btnRepeatDocument), QStringList({"RepeatDocument"}));
    EXPECT_EQ(Memo(), QStringList({"old"}));

    device->OnCall(KelvoOp::CheckSubTotal, [](KelvoState &s) {
        s.Summ1 = Currency(123.4);
        return 0;
    });
    ClickAndLog(page->btnSubtotal);
    EXPECT_EQ(Memo(), QStringList({"Подытог чека: 123,40"}));
    device->SetResults(KelvoOp::CheckSubTotal, {115});
    ClickAndLog(page->btnSubtotal);
    EXPECT_TRUE(Memo().isEmpty());

    // The totals whatever the result.
    device->OnCall(KelvoOp::FNGetNonClearableSumm, [](KelvoState &s) {
        s.Summ1 = Currency::FromRaw(12345678);
        s.Summ2 = Currency(0.5);
        s.Summ3 = Currency(-3);
        s.Summ4 = Currency();
        return 2;
    });
    ClickAndLog(page->btnFNGetClearableSumm);
    EXPECT_EQ(Memo(), QStringList({"Сумма 1: 1234,5678", "Сумма 2: 0,5", "Сумма 3: -3", "Сумма 4: 0"}));
}

TEST_F(FNOperationScriptedTest, CombinedActionSendsTheAgentPagesPositionTags)
{
    agent->rbTagsDocument->setChecked(true); // the position operations all the same
    // The box's index is the bit of the agent sign, so box 2 gives 4; further down box 6 gives 64
    // and box 1 gives 2.
    agent->chkAgent[2]->setChecked(true);
    agent->edt1044->setText("Оплата");
    agent->edtSupplierINN->setText("123456789012");
    agent->edt1225->setText("ООО");
    // What remains ticked is 1044, 1225 and 1226, so each structure holds one tag and the expected
    // sequence stays short.
    for (QCheckBox *use : {agent->chkUse1075, agent->chkUse1073, agent->chkUse1074, agent->chkUse1026,
                           agent->chkUse1005, agent->chkUse1016, agent->chkUse1171})
        use->setChecked(false);
    QStringList expected = DefaultPosition();
    // The order is the sign, the agent's structure 1223, the supplier's INN and the supplier's
    // structure 1224. A structure is begun, filled with FNAddTag and then sent as a whole, whereas
    // the sign and the INN go out as single tags.
    expected << "TagNumber=1222" << "TagType=0" << "TagValueInt=4" << "FNSendTagOperation"
             << "TagID=0" << "TagNumber=1223" << "FNBeginSTLVTag" << "TagNumber=1044" << "TagType=7"
             << "TagValueStr=Оплата" << "FNAddTag" << "FNSendSTLVTagOperation"
             << "TagNumber=1226" << "TagType=7" << "TagValueStr=123456789012" << "FNSendTagOperation"
             << "TagID=0" << "TagNumber=1224" << "FNBeginSTLVTag" << "TagNumber=1225" << "TagType=7"
             << "TagValueStr=ООО" << "FNAddTag" << "FNSendSTLVTagOperation";
    EXPECT_EQ(ClickAndLog(page->btnFNOperationAgent), expected);

    // No use box ticked: the sign alone.
    for (QCheckBox *use : {agent->chkUse1044, agent->chkUse1225, agent->chkUse1226})
        use->setChecked(false);
    EXPECT_EQ(ClickAndLog(page->btnFNOperationAgent).mid(DefaultPosition().size()),
              QStringList({"TagNumber=1222", "TagType=0", "TagValueInt=4", "FNSendTagOperation"}));

    // A failed position sends no tag; a failed tag ends the action there.
    device->SetResults(KelvoOp::FNOperation, {2});
    EXPECT_EQ(ClickAndLog(page->btnFNOperationAgent), DefaultPosition());
    // Ticking 1226 again gives the action a further tag to send after the sign. Its absence from
    // the log proves that the failed sign ended the action.
    agent->chkUse1226->setChecked(true);
    device->SetResults(KelvoOp::FNSendTagOperation, {51});
    EXPECT_EQ(ClickAndLog(page->btnFNOperationAgent).mid(DefaultPosition().size()),
              QStringList({"TagNumber=1222", "TagType=0", "TagValueInt=4", "FNSendTagOperation"}));
    EXPECT_TRUE(answers.Texts().isEmpty());
    EXPECT_TRUE(page->btnFNOperationAgent->isEnabled());
}

TEST_F(FNOperationScriptedTest, CombinedActionWithoutAnAgentPage)
{
    // A page without an owner has no list to search. The second half covers the other case, a list
    // that no longer contains an agent page. In both the position is sent before the message
    // appears, so the missing page does not undo it.
    TfmFNOperation alone;
    device->ClearLog();
    Click(alone.btnFNOperationAgent);
    EXPECT_EQ(answers.Texts(), QStringList{"Cannot find Agent page"});
    EXPECT_EQ(device->Sequence(), DefaultPosition());

    agent->SetOwner(nullptr);
    EXPECT_EQ(ClickAndLog(page->btnFNOperationAgent), DefaultPosition());
    EXPECT_EQ(answers.Texts(), QStringList{"Cannot find Agent page"});
    // Taken out of the list, the page is no longer deleted by it.
    delete agent;
}

TEST_F(FNOperationScriptedTest, ExtraPaymentsDialogOutsideThePageAction)
{
    int starts = 0;
    // Counts the start notices of page actions. A count of zero shows that the dialog was opened
    // without the handling that surrounds an ordinary button action.
    PageNotifier().OnChange = [&starts](QObject *, TChangeType type) { starts += type == ctStart; };
    bool shown = false;
    // Has to be arranged before the click, because the click does not return until the modal
    // dialog is closed.
    WhenModal([&shown](QWidget *w) {
        shown = w == fmExPayments;
        w->close();
    });
    EXPECT_TRUE(ClickAndLog(page->btnSummEx).isEmpty());
    // The callback refers to the local counter and must not stay installed after the test ends.
    PageNotifier().OnChange = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(starts, 0);
}

} // namespace

namespace {

// A registered storage with its shift open, the journal empty.
class FNOperationEmulatorTest : public FNOperationPageTest
{
protected:
    // The registration and the opening of the shift are printed too, so the journal is cleared
    // last; a test then finds its own output from the first line.
    void SetUp() override
    {
        FNOperationPageTest::SetUp();
        Fiscalize();
        ASSERT_EQ(Driver().OpenSession(), 0);
        Register()->ClearPrintedLines();
    }

    // Copies the document out of the callback, so it remains usable after Storage returns.
    FiscalDocument LastDocument()
    {
        FiscalDocument doc;
        Storage([&](EmulatedFiscalStorage &fs) { doc = fs.Documents().last(); });
        return doc;
    }

    // Lists the direct children in stored order and keeps repeated numbers, so comparisons cover
    // order and duplicates. Nested tags are not entered.
    static QList<int> TagIds(const TTLVTags &tags)
    {
        QList<int> ids;
        for (int i = 0; i < tags.Count(); ++i)
            ids.append(tags.Items(i)->TagID());
        return ids;
    }

    // The items (1059) of a stored receipt, parsed by the fiscal-data parser.
    static QList<TTLVTag *> Items(TTLVParser &parser)
    {
        // The pointers lead into the parser's own tags, so the parser has to outlive the list.
        QList<TTLVTag *> items;
        for (int i = 0; i < parser.Items().Count(); ++i)
            if (parser.Items().Items(i)->TagID() == 1059)
                items.append(parser.Items().Items(i));
        return items;
    }

    int Code() const { return Driver().ResultCode; }
};

TEST_F(FNOperationEmulatorTest, AReceiptWithAnAgentsPositionIsPrintedAndStored)
{
    Click(page->btnOpenCheck);
    ASSERT_EQ(Code(), 0);
    Click(page->btnFNOperation);
    ASSERT_EQ(Code(), 0);

    // The agent data is entered after the first position was sent, so the stored receipt must have
    // one item without agent tags and one with them.
    agent->chkAgent[6]->setChecked(true);
    agent->edt1075->setText("+79001112233, +79004445566");
    agent->edt1044->setText("Оплата");
    agent->edt1026->setText("Оператор");
    agent->edt1005->setText("Москва");
    agent->edt1016->setText("7700000002");
    agent->edt1171->setText("+71112223344");
    agent->edt1225->setText("ООО Поставщик");
    agent->edtSupplierINN->setText("123456789012");
    page->edtName->setText("Услуга");
    page->edtPrice->setText("50,50");
    page->edtQuantity->setText("2");
    Click(page->btnFNOperationAgent);
    ASSERT_EQ(Code(), 0);
    EXPECT_TRUE(answers.Texts().isEmpty());

    Click(page->btnSubtotal);
    EXPECT_EQ(Memo(), QStringList({"Подытог чека: 201,00"}));

    // One position of 100.00 and one of 2 x 50.50 = 101.00 make 201.00. Payments of 150 in cash
    // and 100 by other means give 250, so the change is 49.00.
    page->edtSumm1->setText("150");
    page->edtSumm2->setText("100");
    Click(page->FNCloseCheckEx4);
    ASSERT_EQ(Code(), 0);
    const FiscalDocument doc = LastDocument();
    EXPECT_EQ(doc.type, 3);
    EXPECT_EQ(Memo(), QStringList({"Сдача: 49,00", "№ ФД : " + QString::number(doc.number),
                                   "ФП   : " + QString::number(doc.fiscalSign)}));
    EXPECT_EQ(int(Driver().ReceiptNumber), 1);
    EXPECT_FALSE(Register()->OpenReceipt().has_value());
    EXPECT_EQ(Register()->PrintedTexts(),
              QStringList({"КАССОВЫЙ ЧЕК", "ПРИХОД", "Товар", "1 X 100.00", "НДС 20% =100.00", "Услуга", "2 X 50.50",
                           "НДС 20% =101.00", "ИТОГ =201.00", "НАЛИЧНЫМИ =150.00", "БЕЗНАЛИЧНЫМИ =100.00",
                           "СДАЧА =49.00", "СНО: 1", QStringLiteral("ФД: %1").arg(doc.number),
                           QStringLiteral("ФП: %1").arg(doc.fiscalSign)}));

    TTLVParser parser;
    // Skips the four bytes of the outer tag's number and length, so the parser starts at the
    // receipt's own tags.
    parser.Parse(doc.tlv.mid(4));
    const QList<TTLVTag *> items = Items(parser);
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->Items().TagExists(1222));
    const QList<int> second = TagIds(items[1]->Items());
    for (int tag : {1030, 1079, 1023, 1043, 1222, 1223, 1224, 1226})
        EXPECT_TRUE(second.contains(tag)) << tag;
    EXPECT_EQ(items[1]->Items().FindTag(1222)->AsInteger(), 64);
    EXPECT_EQ(items[1]->Items().FindTag(1043)->GetText(), "101.00");
    EXPECT_EQ(items[1]->Items().FindTag(1023)->GetText(), "2");
    EXPECT_EQ(items[1]->Items().FindTag(1079)->GetText(), "50.50");
    // The two phone numbers separated by a comma become two tags 1075. 1073 and 1074, not filled
    // in here, do not appear.
    EXPECT_EQ(TagIds(items[1]->Items().FindTag(1223)->Items()), QList<int>({1075, 1075, 1044, 1026, 1005, 1016}));
    EXPECT_EQ(TagIds(items[1]->Items().FindTag(1224)->Items()), QList<int>({1171, 1225}));
    EXPECT_EQ(parser.Items().FindTag(1020)->GetText(), "201.00");

    Click(page->btnFNGetClearableSumm);
    EXPECT_EQ(Memo(), QStringList({"Сумма 1: 201", "Сумма 2: 0", "Сумма 3: 0", "Сумма 4: 0"}));
    // The drawer holds the cash less the change, 150.00 - 49.00 = 101.00, counted in hundredths.
    EXPECT_EQ(Register()->CashInDrawer(), 10100);
}

TEST_F(FNOperationEmulatorTest, WhatTheRegisterRefuses)
{
    Click(page->btnFNOperation);
    EXPECT_EQ(Code(), 115); // no open receipt
    Click(page->btnOpenCheck);
    Click(page->btnFNOperation);
    ASSERT_EQ(Code(), 0);

    // The receipt amounts to 100. Cash of 10 does not cover it and gives 69; a non-cash payment of
    // 150 exceeds it and gives 142, as change cannot be paid from it. After either refusal the
    // receipt stays open.
    const struct
    {
        const char *cash;
        const char *card;
        int code;
    } closings[] = {{"10", "0", 69}, {"0", "150", 142}};
    for (const auto &c : closings) {
        page->edtSumm1->setText(c.cash);
        page->edtSumm2->setText(c.card);
        page->memResult->setPlainText("old");
        Click(page->btnFNCloseCheckEx);
        EXPECT_EQ(Code(), c.code);
        EXPECT_TRUE(Memo().isEmpty());
        EXPECT_TRUE(Register()->OpenReceipt().has_value());
    }
    // The administrator's cancellation drops the receipt.
    Click(page->btnCancelCheck);
    EXPECT_EQ(Code(), 0);
    EXPECT_FALSE(Register()->OpenReceipt().has_value());
    EXPECT_EQ(Register()->Mode(), 2);
    EXPECT_EQ(int(Driver().OperationBlockFirstString), 0);

    // Cash out beyond the drawer is refused; a copy repeats the last document.
    page->edtSumm1->setText("10");
    Click(page->btnCashIncome);
    EXPECT_EQ(Code(), 0);
    // The drawer holds the 10 just paid in, so paying out 20 is refused with 70. No document comes
    // of it, and the copy below therefore repeats the cash-in.
    page->edtSumm1->setText("20");
    Click(page->btnCashOutcome);
    EXPECT_EQ(Code(), 70);
    Register()->ClearPrintedLines();
    Click(page->btnRepeatDocument);
    EXPECT_EQ(Register()->PrintedTexts(),
              QStringList({"КОПИЯ", "ВНЕСЕНИЕ", "СУММА =10.00", "НАЛИЧНОСТЬ В КАССЕ =10.00"}));
    Click(page->btnContinuePrint);
    EXPECT_EQ(Code(), 0);
}

TEST_F(FNOperationEmulatorTest, CorrectionsReturnsAndTheirTotals)
{
    page->cbCheckType->setCurrentIndex(0);
    Click(page->btnFNOpenCorrectionReceipt);
    page->edtQuantity->setText("0,5");
    Click(page->btnFNOperation);
    // Half a unit at the initial price of 100 makes 50, paid exactly. This cash is also what the
    // drawer holds when the return follows.
    page->edtSumm1->setText("50");
    Click(page->btnFNCloseCheckEx);
    ASSERT_EQ(Code(), 0);
    EXPECT_EQ(LastDocument().type, 31);
    EXPECT_EQ(Register()->PrintedTexts().value(0), "КАССОВЫЙ ЧЕК КОРРЕКЦИИ");

    // A return pays out cash the drawer must hold; its item is of its own kind.
    page->cbCheckType->setCurrentIndex(1);
    Click(page->btnOpenCheck);
    // A position of the first kind is put into a return receipt and refused with 51; after
    // switching back to the second kind it is accepted.
    page->cbCheckType->setCurrentIndex(0);
    Click(page->btnFNOperation);
    EXPECT_EQ(Code(), 51);
    page->cbCheckType->setCurrentIndex(1);
    page->edtQuantity->setText("1");
    Click(page->btnFNOperation);
    ASSERT_EQ(Code(), 0);
    // Returning 100 in cash fails with 70, as the drawer has 50. The receipt stays open, so the
    // same closing succeeds once the sum is moved to the non-cash payment.
    page->edtSumm1->setText("100");
    Click(page->btnFNCloseCheckEx);
    EXPECT_EQ(Code(), 70);
    page->edtSumm1->setText("0");
    page->edtSumm2->setText("100");
    Click(page->btnFNCloseCheckEx);
    ASSERT_EQ(Code(), 0);
    Click(page->btnFNGetClearableSumm);
    EXPECT_EQ(Memo(), QStringList({"Сумма 1: 50", "Сумма 2: 100", "Сумма 3: 0", "Сумма 4: 0"}));
}

// Document mode sends the agent's tags to the document; a structure that a
// failed add left open is dropped by the next one, not sent inside it.
TEST_F(FNOperationEmulatorTest, DocumentTagsAndAnAbandonedStructure)
{
    Click(page->btnOpenCheck);
    Click(page->btnFNOperation);
    agent->rbTagsDocument->setChecked(true);
    agent->chkAgent[1]->setChecked(true);
    // With these unticked, the phone and operator tags stay out, and 1044 is the one tag left for
    // the agent's structure.
    for (QCheckBox *use : {agent->chkUse1075, agent->chkUse1073, agent->chkUse1074, agent->chkUse1026,
                           agent->chkUse1005, agent->chkUse1016})
        use->setChecked(false);
    agent->edt1044->setText("Оплата");
    agent->edt1171->setText("+71112223344");
    Click(agent->btnFNSendAgentSign);
    Click(agent->btnSendAgentData);
    Click(agent->btnSendSupplierData);
    ASSERT_EQ(Code(), 0);

    agent->rbTagsPosition->setChecked(true);
    agent->edt1225->setText("ООО");
    // The sign has been sent by the time the first FNAddTag fails, so structure 1223 is begun but
    // never sent. The supplier's button then begins 1224 in its place.
    Register()->FailNext(KelvoOp::FNAddTag, 51);
    Click(page->btnFNOperationAgent);
    EXPECT_EQ(Code(), 51);
    Click(agent->btnSendSupplierData);
    ASSERT_EQ(Code(), 0);

    page->edtSumm1->setText("300");
    Click(page->btnFNCloseCheckEx);
    ASSERT_EQ(Code(), 0);
    TTLVParser parser;
    parser.Parse(LastDocument().tlv.mid(4));
    const QList<int> top = TagIds(parser.Items());
    for (int tag : {1057, 1044, 1171})
        EXPECT_TRUE(top.contains(tag)) << tag;
    EXPECT_EQ(parser.Items().FindTag(1057)->AsInteger(), 2);
    const QList<TTLVTag *> items = Items(parser);
    ASSERT_EQ(items.size(), 2);
    // Position tags belong to the item sent last before them, so the first item must have received
    // neither the sign nor the supplier's data.
    EXPECT_FALSE(items[0]->Items().TagExists(1222) || items[0]->Items().TagExists(1224));
    const QList<int> second = TagIds(items[1]->Items());
    // The second item keeps the sign sent before the failure and the supplier's structure sent
    // after it, while the abandoned 1223 has left no trace.
    EXPECT_TRUE(second.contains(1222));
    EXPECT_FALSE(second.contains(1223));
    EXPECT_EQ(TagIds(items[1]->Items().FindTag(1224)->Items()), QList<int>({1171, 1225}));
}

} // namespace
