/*
 * Drives the TfmFNKTN2 page through its own widgets and checks what it shows in memResult, what it
 * writes to the device and how it converts marking codes. The tests on FNKTN2PageTest cover the
 * editor, the value texts and the enabling of controls, and later run the page against an emulated
 * register whose state they prepare first. FNKTN2ScriptedTest swaps in a scripted device, whose
 * log shows the order of property writes and calls and whose answers a test can set. In both cases
 * a test sets up the device and the page, clicks a button and then compares the report, the log or
 * the driver's ResultCode.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN2.h"

namespace {

// The group separator as the raw control character. The editor shows it as the six characters
// <0x1D>, so expected device values are built with GS and expected editor texts with the notation.
const QString GS(QChar(0x1D));

// Googletest builds a new fixture for each test, so a page altered by one test is not seen by the
// next.
class FNKTN2PageTest : public FiscalPageTest
{
protected:
    // Reads memResult as soon as the click returns, so it suits handlers that finish their work
    // within the click. An empty list means that the report was left blank, which several tests
    // use as the sign of a failed or silent command.
    QStringList Run(const char *button)
    {
        Click(Button(page, button));
        return Lines(page.memResult);
    }

    void TypeGroupSeparator()
    {
        // What a scanner (or Ctrl+]) types.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, GS);
        // sendEvent delivers the event at once and does not take ownership, so the event may live
        // on the stack and the editor's text can be checked right after this call.
        QApplication::sendEvent(page.memBarcode, &press);
    }

    // As a member of the derived class, the page is constructed after the FiscalPageTest part and
    // destroyed before it.
    TfmFNKTN2 page;
};

// The check-status lines of a status with every bit set.
const QStringList AllChecked = {
    "  \"код маркировки проверен\"",
    "  \"результат проверки КП КМ положительный\"",
    "  \"проверка статуса ОИСМ выполнена\"",
    "  \"от ОИСМ получены сведения, что планируемый статус товара корректен\"",
    "  \"результат проверки КП КМ сформирован ККТ, работающей в автономном режиме\"",
};

// The separator must land at the caret, not at the end, and the caret must move past the whole
// notation.
TEST_F(FNKTN2PageTest, TypedGroupSeparatorBecomesNotation)
{
    page.memBarcode->setPlainText("0104");
    QTextCursor cursor = page.memBarcode->textCursor();
    // The caret stands between "01" and "04". Six characters go in at position 2, so it must end
    // at 2 + 6 = 8.
    cursor.setPosition(2);
    page.memBarcode->setTextCursor(cursor);
    TypeGroupSeparator();
    EXPECT_EQ(page.memBarcode->toPlainText(), "01<0x1D>04");
    EXPECT_EQ(page.memBarcode->textCursor().position(), 8);
}

// Pasting converts the separators and also puts the converted text back on the clipboard. Both
// ways of pasting must behave alike, and the trailing separator must survive as well as the one in
// the middle.
TEST_F(FNKTN2PageTest, PasteRewritesTheClipboard)
{
    const struct
    {
        const char *how;
        std::function<void(QPlainTextEdit *)> paste;
    } cases[] = {
        {"keys", [](QPlainTextEdit *m) { QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier); }},
        {"menu", [](QPlainTextEdit *m) { m->paste(); }}, // the context menu's action
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        page.memBarcode->clear();
        // Set afresh on each pass, because the paste leaves the notation on the clipboard. Without
        // this the second case would start from text already converted and would prove nothing.
        QApplication::clipboard()->setText("01" + GS + "91ab" + GS);
        c.paste(page.memBarcode);
        EXPECT_EQ(page.memBarcode->toPlainText(), "01<0x1D>91ab<0x1D>");
        EXPECT_EQ(QApplication::clipboard()->text(), "01<0x1D>91ab<0x1D>");
    }
}

// Both the x and the hex digit may be in either case, and neighbouring notations turn into
// neighbouring separators. The notation of another character, such as <0x1E>, stays as text.
TEST_F(FNKTN2PageTest, NotationTurnsBackInAnyCase)
{
    const struct
    {
        const char *text;
        QString code;
    } cases[] = {
        {"a<0x1D>b", "a" + GS + "b"},
        {"<0x1d><0X1D>", GS + GS},
        {"<0x1E>", "<0x1E>"},
        {"no notation", "no notation"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotationToCode(QString::fromLatin1(c.text)), c.code) << c.text;
}

// Unknown values do not share one answer: most of the lookups tried here give a fixed "unknown"
// text, but server code 32 gives an empty string and type 17485 with subtype 7 gives the prefix
// with nothing after it. The reports print these strings as they are.
TEST_F(FNKTN2PageTest, ValueTexts)
{
    const struct
    {
        QString text;
        // A null pointer stands for the AllChecked lines. The flag texts go bit by bit, lowest
        // first: 0x0A is binary 01010, so the second and fourth lines are the positive ones and
        // the other three take their opposite wording. For the local result, 0 gives a single
        // line, while 1, 2 and 3 give two.
        const char *expected;
    } cases[] = {
        {MarkingTypeToStr(17485, 3), "Код GS1 Data Matrix: КМ-44"},
        {MarkingTypeToStr(17485, 7), "Код GS1 Data Matrix: "},
        {MarkingTypeToStr(20238, 0), "ОСУ GTIN ITF14"},
        {MarkingTypeToStr(12345, 0), "Неизвестный тип"},
        {MarkingTypeexToStr(255), "GS-1 без маркировки"},
        {MarkingTypeToStr2(255), "КМ не подлежит проверке"},
        {MarkingTypeToStr2(6), "неизвестное значение"},
        {CheckItemLocalErrorToStr(5), "неизвестное значение"},
        {KMServerErrorCodeToStr(255), "Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась"},
        {KMServerErrorCodeToStr(32), ""},
        {ReasonErrorToStr(6), "неизвестное значение"},
        {ReasonErrorToStr(7), "Неверная длина ответа"},
        {MCCheckStatusToStr(4), "получен ответ на запрос о статусе КМ в команде B6h"},
        {MCNotificationStatusToStr(2), "неизвестное значение"},
        {MCStorageSizeToStr(3), "более чем 90%"},
        {CheckItemLocalResultToStr(0),
         "  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\""},
        {CheckItemLocalResultToStr(1),
         "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"\r\n"
         "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный\""},
        {CheckItemLocalResultToStr(3),
         "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"\r\n"
         "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный\""},
        {CheckItemLocalResultToStr(2),
         "  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\"\r\n"
         "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный\""},
        {KMServerCheckingStatusToStr(0x1F), nullptr},
        {KMServerCheckingStatusToStr(0x0A),
         "  \"код маркировки не был проверен ФН и (или) ОИСМ\"\r\n"
         "  \"результат проверки КП КМ положительный\"\r\n"
         "  \"сведения о статусе товара от ОИСМ не получены\"\r\n"
         "  \"от ОИСМ получены сведения, что планируемый статус товара корректен\"\r\n"
         "  \"результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных\""},
    };
    for (const auto &c : cases) {
        // The converters separate lines with CR LF and put none at the end, so the joined list
        // matches exactly.
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : AllChecked.join("\r\n");
        EXPECT_EQ(c.text, expected);
    }
}

// The status decides whether a measure applies at all, and the fraction box then chooses between
// the quantity and the numerator with denominator. With index 6 the controls stay disabled even
// when the fraction box is checked.
TEST_F(FNKTN2PageTest, StatusDecidesTheMeasureControls)
{
    const struct
    {
        int index; // -1: none selected
        bool fraction;
        bool measure, quantity, parts;
    } cases[] = {
        {-1, false, false, false, false}, {0, false, false, false, false}, {1, false, true, true, false},
        {3, true, true, false, true},     {5, false, true, true, false},   {5, true, true, false, true},
        {6, true, false, false, false},
    };
    page.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        page.cbItemStatus->setCurrentIndex(c.index);
        // setChecked emits no signal when the state stays the same. Setting the opposite value
        // first makes the next line a real change, so the page's handler runs for each case
        // whatever the previous one left behind.
        page.chkDivisionalQuantity->setChecked(!c.fraction);
        page.chkDivisionalQuantity->setChecked(c.fraction);
        EXPECT_EQ(page.cbMeasureUnit->isEnabled(), c.measure);
        EXPECT_EQ(page.edtQuantity->isEnabled(), c.quantity);
        EXPECT_EQ(page.edtNumerator->isEnabled(), c.parts);
        EXPECT_EQ(page.edtDenominator->isEnabled(), c.parts);
    }
}

// The separation box depends on the OSU box. Clearing the OSU box must also drop the separation
// mark, or a disabled box would go on holding a choice the user can no longer change.
TEST_F(FNKTN2PageTest, UncheckingOSUSignDisablesAndUnchecksSeparation)
{
    page.show();
    EXPECT_FALSE(page.chkSeparateKT->isEnabled());
    // Clicks near the left edge, where the box is drawn. The default point is the widget's centre,
    // and a check box reacts only over its mark and text, so a wide one could miss the click.
    QTest::mouseClick(page.chkOSUSign, Qt::LeftButton, {}, QPoint(5, page.chkOSUSign->height() / 2));
    // Stops the test here on failure, since the steps below mean nothing if the first click did
    // not enable the box.
    ASSERT_TRUE(page.chkSeparateKT->isEnabled());
    page.chkSeparateKT->setChecked(true);
    QTest::mouseClick(page.chkOSUSign, Qt::LeftButton, {}, QPoint(5, page.chkOSUSign->height() / 2));
    EXPECT_FALSE(page.chkSeparateKT->isEnabled());
    EXPECT_FALSE(page.chkSeparateKT->isChecked());
}

// --- Against the scripted device.

class FNKTN2ScriptedTest : public FNKTN2PageTest
{
protected:
    // The base SetUp runs before the device is replaced. The code has a lower-case notation and a
    // line break on purpose: the tests that keep this text expect the separator converted and the
    // break gone, so "0104", GS and "ab" reach the device.
    void SetUp() override
    {
        FNKTN2PageTest::SetUp();
        device = UseScriptedDevice();
        page.memBarcode->setPlainText("0104<0x1d>\nab");
    }

    // Shared ownership keeps the device and its log available to the test body for as long as the
    // fixture lives.
    std::shared_ptr<ScriptedDevice> device;
};

// Sequence() lists property writes as "Name=value" and method calls by bare name, in the order
// they happened. The properties must come before the call that uses them.
TEST_F(FNKTN2ScriptedTest, SendAndCheckWriteInOrder)
{
    Click(Button(page, "btnFNSendItemBarcode"));
    EXPECT_EQ(device->Sequence(), QStringList({"MCOSUSign=false", "BarCode=0104" + GS + "ab", "FNSendItemBarcode"}));

    // The seventh status reads back 7 and goes as 255; none selected is 0.
    const struct
    {
        int index;
        QStringList writes;
        // The value ItemStatus holds when the call is made, as opposed to the writes that led to
        // it. A selected index n is first written as n + 1, so 0 gives 1 and 5 gives 6; index 6
        // gives 7 and is then overwritten with 255.
        int sent;
    } statuses[] = {{6, {"ItemStatus=7", "ItemStatus=255"}, 255},
                    {-1, {"ItemStatus=0"}, 0},
                    {0, {"ItemStatus=1"}, 1},
                    {5, {"ItemStatus=6"}, 6}};
    page.chkOSUSign->setChecked(true);
    for (const auto &s : statuses) {
        SCOPED_TRACE(s.sent);
        page.cbItemStatus->setCurrentIndex(s.index);
        // Cleared after the selection changes, so the log holds just what the click produces.
        // TLVDataHex is expected there even when empty, which replaces tags left from an earlier
        // check.
        device->ClearLog();
        Click(Button(page, "btnFNCheckItemBarcode"));
        // Status 6 sends no extra tags.
        EXPECT_EQ(device->Sequence(),
                  s.writes + QStringList({"TLVDataHex=", "MCCheckWithOSU=true", "BarCode=0104" + GS + "ab",
                                          "FNCheckItemBarcode"}));
        EXPECT_EQ(device->Calls().last().state.ItemStatus, s.sent);
    }
}

// In hex mode the text goes to BarcodeHex instead of BarCode exactly as typed: spaces stay, and
// <0x1D> is not turned into a separator.
TEST_F(FNKTN2ScriptedTest, HexCodeGoesUntouched)
{
    page.rbHEX->setChecked(true);
    page.memBarcode->setPlainText("30 31 <0x1D>");
    Click(Button(page, "btnFNSendItemBarcode"));
    EXPECT_EQ(device->Sequence(), QStringList({"MCOSUSign=false", "BarcodeHex=30 31 <0x1D>", "FNSendItemBarcode"}));
}

// The first two characters exist in a Cyrillic ANSI code page such as Windows-1251, but the check
// mark does not and comes out as a question mark. The send command passes the Unicode text whole,
// so the two buttons differ for the same input.
TEST_F(FNKTN2ScriptedTest, CheckPassesTheCodeThroughTheAnsiCodePageAndTheSendDoesNot)
{
    page.memBarcode->setPlainText(QStringLiteral("Ж€✓"));
    Click(Button(page, "btnFNSendItemBarcode"));
    // Entry 1 is the code, because MCOSUSign is written first.
    EXPECT_EQ(device->Sequence().at(1), QStringLiteral("BarCode=Ж€✓"));
    device->ClearLog();
    Click(Button(page, "btnFNCheckItemBarcode"));
    EXPECT_TRUE(device->Sequence().contains(QStringLiteral("BarCode=Ж€?")));
}

TEST_F(FNKTN2ScriptedTest, FailingSendLeavesTheReportEmpty)
{
    // Old text is put in first, so that an empty report proves the page cleared it and did not
    // merely add nothing.
    page.memResult->setPlainText("old");
    device->SetResults(KelvoOp::FNSendItemBarcode, {3});
    EXPECT_TRUE(Run("btnFNSendItemBarcode").isEmpty());
}

// Thirteen bare digits offer no GTIN to cut out, so the code goes as it is even with both boxes
// checked. SampleCodeGoesAsItsGTIN shows the case where it is shortened.
TEST_F(FNKTN2ScriptedTest, CodeWithoutGTINGoesUnchanged)
{
    page.chkOSUSign->setChecked(true);
    page.chkSeparateKT->setChecked(true);
    page.memBarcode->setPlainText("4600439931256");
    Click(Button(page, "btnFNSendItemBarcode"));
    EXPECT_EQ(device->Sequence(), QStringList({"MCOSUSign=true", "BarCode=4600439931256", "FNSendItemBarcode"}));
}

// A local result of -1 means there is no check to describe. The send still prints the recognised
// kind, while the check has no such line and its report stays empty.
TEST_F(FNKTN2ScriptedTest, NoLocalResultReportsOnlyTheKind)
{
    // The callback fills in the properties the page will read back, and its return value is the
    // result code, 0 being success.
    device->OnCall(KelvoOp::FNSendItemBarcode, [](KelvoState &s) {
        s.MarkingType = 17485;
        s.MarkingTypeEx = 0;
        s.CheckItemLocalResult = -1;
        return 0;
    });
    device->OnCall(KelvoOp::FNCheckItemBarcode, [](KelvoState &s) {
        s.CheckItemLocalResult = -1;
        return 0;
    });
    EXPECT_EQ(Run("btnFNSendItemBarcode"), QStringList({"Распознанный тип КТ: Код GS1 Data Matrix: КМ-88"}));
    EXPECT_EQ(Run("btnFNCheckItemBarcode"), QStringList());
}

TEST_F(FNKTN2ScriptedTest, RejectedAnswerReportsTheReason)
{
    const auto script = [](KelvoState &s) {
        s.MarkingType = 0;
        s.CheckItemLocalResult = 0;
        s.CheckItemLocalError = 1;
        s.MarkingType2 = 255;
        s.KMServerErrorCode = 32;
        // Here, with server error code 32, the status is printed as a reason number: 6 has no text
        // of its own and reads as unknown. In the check with a fraction, where the server code is
        // 0, the same property is printed as flags.
        s.KMServerCheckingStatus = 6;
        return 0;
    };
    device->OnCall(KelvoOp::FNSendItemBarcode, script);
    device->OnCall(KelvoOp::FNCheckItemBarcode, script);
    // Both buttons share these lines. The send adds the kind in front, and the two reports pad the
    // reason line to different widths, so that line is spelled out for each.
    const QStringList tail = {
        "Статус локальной проверки    : 0",
        "  \"код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП\"",
        "Результат локальной проверки : 1, КМ данного типа не подлежит проверке в ФН",
        "Распознанный тип КМ          : 255, КМ не подлежит проверке",
        "Код ответа ФН на команду онлайн-проверки: 32, ",
    };
    EXPECT_EQ(Run("btnFNSendItemBarcode"), QStringList({"Распознанный тип КТ: Нераспознанный код"}) + tail
                                               + QStringList({"Причина ошибки               : 6, неизвестное значение"}));
    EXPECT_EQ(Run("btnFNCheckItemBarcode"),
              tail + QStringList({"Причина ошибки             : 6, неизвестное значение"}));
}

// Status index 1 enables the quantity, so its text has to parse. A bad number must stop the check
// before the device call, show the message and leave the button usable for another try.
TEST_F(FNKTN2ScriptedTest, QuantityThatIsNoNumberSendsNothing)
{
    page.cbItemStatus->setCurrentIndex(1);
    page.edtQuantity->setText("1x");
    Click(Button(page, "btnFNCheckItemBarcode"));
    EXPECT_EQ(device->CallCount(KelvoOp::FNCheckItemBarcode), 0);
    EXPECT_EQ(answers.Last().text, "'1x' is not a valid floating point value");
    EXPECT_TRUE(Button(page, "btnFNCheckItemBarcode")->isEnabled());
}

TEST_F(FNKTN2ScriptedTest, ConfirmationSendsTheEditsOrNothing)
{
    // The expected values are the ones the two edits hold when the page opens.
    Click(Button(page, "btnFNConfirmNotificationRead"));
    EXPECT_EQ(device->Sequence(), QStringList({"NotificationNumber=1", "CheckSum=1", "FNConfirmNotificationRead"}));
    const struct
    {
        const char *number, *crc, *message;
    } cases[] = {{"x", "1", "'x' is not a valid integer value"}, {"2", "1.5", "'1.5' is not a valid integer value"}};
    for (const auto &c : cases) {
        device->ClearLog();
        page.edtNotificationNumber->setText(c.number);
        page.edtCheckSum->setText(c.crc);
        Click(Button(page, "btnFNConfirmNotificationRead"));
        // Both edits must be parsed before the first write. In the second case the number 2 is
        // valid, yet NotificationNumber must not appear in the log, because the checksum "1.5"
        // fails.
        EXPECT_TRUE(device->Sequence().isEmpty());
        EXPECT_EQ(answers.Last().text, c.message);
    }
}

// Result 8 on the very first block leaves the report empty and the number edit as it was, while
// the code stays readable in ResultCode.
TEST_F(FNKTN2ScriptedTest, NothingToReadShowsNothing)
{
    device->SetResults(KelvoOp::FNReadNotificationBlock, {8});
    page.edtNotificationNumber->setText("5");
    EXPECT_TRUE(Run("btnReadNotification").isEmpty());
    EXPECT_EQ(Driver().ResultCode, 8);
    EXPECT_EQ(page.edtNotificationNumber->text(), "5");
}

// --- Against the emulated register.

TEST_F(FNKTN2PageTest, SampleCodeGoesAsItsGTIN)
{
    // The code text is not set here, so the first send uses the sample the page opens with. With
    // both boxes checked it reaches the register as fourteen digits.
    page.chkOSUSign->setChecked(true);
    page.chkSeparateKT->setChecked(true);
    // Fourteen digits are an ITF-14 code to the register.
    EXPECT_EQ(Run("btnFNSendItemBarcode").first(), "Распознанный тип КТ: Код ITF-14");
    page.memBarcode->setPlainText("4600439931256");
    EXPECT_EQ(Run("btnFNSendItemBarcode").first(), "Распознанный тип КТ: Код EAN-13, UPC-A");
    // With separation off, the full code goes out: 01 and its fourteen digits, 21 and a serial,
    // then a separator and 93. The register then recognises Data Matrix instead of a plain GTIN.
    page.chkSeparateKT->setChecked(false);
    page.memBarcode->setPlainText(QString::fromLatin1("0104600439931256215555555555555<0x1D>93ab12"));
    EXPECT_EQ(Run("btnFNSendItemBarcode").first(), "Распознанный тип КТ: Код GS1 Data Matrix: Симметричный");
}

TEST_F(FNKTN2PageTest, CheckWithTheFractionSendsTheItemsTags)
{
    // These values come back in the report in the same order: local result 3, local error 0, type
    // 2, server code 0, flags 15 and the server's tags. 15 is binary 01111, so the first four flag
    // lines are the positive ones and the fifth takes its opposite.
    Register()->SetMarkingCheckResult({3, 0, 2, 0, 15, "FC0801000A"});
    page.cbItemStatus->setCurrentIndex(3);
    page.cbMeasureUnit->setCurrentIndex(2); // 11 Килограмм
    page.chkDivisionalQuantity->setChecked(true);
    page.edtNumerator->setText("1");
    page.edtDenominator->setText("3");
    const QStringList report = Run("btnFNCheckItemBarcode");
    // 2108 = 0B, 1023 FVLN 1, 1291 {1293 = 1, 1294 = 3}.
    EXPECT_EQ(Register()->LastCheckTlv().toHex().toUpper(),
              "3C0801000B" "FF0302000001" "0B050A00" "0D05010001" "0E05010003");
    EXPECT_EQ(report, QStringList({
                          "Статус локальной проверки    : 3",
                          "  \"код маркировки проверен фискальным накопителем с использованием ключа проверки КП\"",
                          "  \"результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП "
                          "положительный\"",
                          "Результат локальной проверки : 0, КМ проверен в ФН",
                          "Распознанный тип КМ          : 2, КМ со значением кода проверки длиной 88 символов, "
                          "подлежащим проверке в ФН",
                          "Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет",
                          "Результат проверки КМ        : 15",
                      }) + AllChecked.mid(0, 4)
                          + QStringList({"  \"результат проверки КП КМ и статуса товара сформирован ККТ, работающей в "
                                         "режиме передачи данных\"",
                                         "Реквизиты ответа сервера     : FC0801000A"}));

    // Without the fraction: the quantity in the user's format.
    page.chkDivisionalQuantity->setChecked(false);
    // The comma is the user's decimal sign. The quantity is sent as 01 19: one decimal place and
    // 0x19 = 25, so 2.5. Tag 1291 must be gone now that the fraction is off.
    page.edtQuantity->setText("2,5");
    Run("btnFNCheckItemBarcode");
    EXPECT_EQ(Register()->LastCheckTlv().toHex().toUpper(), "3C0801000B" "FF030200" "0119");
}

TEST_F(FNKTN2PageTest, AcceptWorkStatusAndExchangeStatus)
{
    // 31 sets the five flags, so the accepted result must show exactly the AllChecked lines.
    Register()->SetMarkingCheckResult({3, 0, 2, 0, 31, ""});
    Register()->SetMarkingWorkStatus({15, 1});
    Register()->WithNotifications([](EmulatedNotificationStore &s) {
        s.Add(EmulatedNotificationStore::Sealed("\x01\x02..one"), 41);
        s.Add(EmulatedNotificationStore::Sealed("\x01\x02..two"));
    });
    page.cbItemStatus->setCurrentIndex(0);
    // The check has to come first, since accepting works on the code it leaves waiting. Accepting
    // uses that code up, which is why the decline below fails with result 2.
    Run("btnFNCheckItemBarcode");
    EXPECT_EQ(Run("btnFNAcceptMakringCode"), QStringList({"Сохраненный результат проверки КМ: 31"}) + AllChecked);
    // Nothing waits now to be accepted.
    EXPECT_TRUE(Run("btnFNDeclineMarkingCode").isEmpty());
    EXPECT_EQ(Driver().ResultCode, 2);

    EXPECT_EQ(Run("btnFNGetMarkingCodeWorkStatus"), QStringList({
                                                        "Состояние проверки КМ               : 1, нет КМ на проверке",
                                                        "Сост. по форм. уведомления          : 1, начато формирование "
                                                        "уведомления о реализации",
                                                        "Флаги разрешения команд работы с КМ : 15",
                                                        "Кол-во сохр. результатов проверки КМ: 1",
                                                        "Кол-во КМ, вкл. в уведомление о реализации: 1",
                                                        "Заполнение области хранения уведомлений   : 1, от 50 до 80%",
                                                        "Количество уведомлений в очереди: 2",
                                                    }));
    // The date is a day count from 30 December 1899 with the time as a fraction: 45352 is 1 March
    // 2024 and .5 is noon. The queue length 2 and the number 41 in the report match the two
    // notifications stored above.
    Storage([](EmulatedFiscalStorage &fs) { fs.SetNotifications(1, 0, 0, 45352.5, 12); });
    EXPECT_EQ(Run("btnFNGetKMServerExchangeStatus"), QStringList({
                                                         "Состояние передачи уведомлений   : 1, начато чтение уведомления",
                                                         "Количество уведомлений в очереди : 2",
                                                         "Номер текущего уведомления       : 41",
                                                         "Дата и время текущего уведомления: 01.03.2024 12:00:00",
                                                         "Заполн. обл. хранения уведомлений  : 12%",
                                                     }));
    // Clearing prints nothing itself, so its effect is read from the work status: the count of
    // saved results, its fourth line, falls from 1 to 0.
    Run("btnFNMarkingClearBuffer");
    EXPECT_TRUE(Lines(page.memResult).isEmpty());
    EXPECT_EQ(Run("btnFNGetMarkingCodeWorkStatus").at(3), "Кол-во сохр. результатов проверки КМ: 0");
}

TEST_F(FNKTN2PageTest, NotificationReadInThreeBlocksThenConfirmed)
{
    QByteArray first;
    // The values run from 112 to 227 and pass 127 at i = 4, so a mistake in handling signed bytes
    // or text encoding would spoil the hex dump.
    for (int i = 0; i < 24; ++i)
        first.append(char(0x70 + i * 5)); // bytes above 127 among them
    first = EmulatedNotificationStore::Sealed(first);
    // The two dots keep the place of bytes 2 and 3, where the checksum is read from. The text is 8
    // bytes long and so fits in one block.
    const QByteArray second = EmulatedNotificationStore::Sealed("\x01\x02..next");
    Register()->WithNotifications([&](EmulatedNotificationStore &s) {
        // 24 bytes in blocks of 10 take three reads: 10, 10 and 4.
        s.SetBlockSize(10);
        s.Add(first, 7);
        s.Add(second, 8);
    });
    EXPECT_EQ(Run("btnFNBeginReadNotifications"), QStringList({"Количество уведомлений    : 2",
                                                               "Номер первого уведомления : 7",
                                                               "Размер первого уведомления: 24"}));
    // The checksum is stored low byte first. The casts matter because char may be signed, and a
    // byte above 127 would otherwise turn negative and spoil the sum.
    const QString crc = QString::number(uchar(first[2]) | uchar(first[3]) << 8);
    EXPECT_EQ(Run("btnReadNotification"),
              QStringList({"Уведомление: 7", "CRC: " + crc, "Данные:", QString::fromLatin1(StrToHex(first))}));
    EXPECT_EQ(page.edtNotificationNumber->text(), "7");
    EXPECT_EQ(page.edtCheckSum->text(), crc);
    // Confirms with the number and checksum that the reading has just put into the edits. The next
    // start then reports notification 8 first, so 7 has left the queue.
    EXPECT_TRUE(Run("btnFNConfirmNotificationRead").isEmpty());
    EXPECT_EQ(Driver().ResultCode, 0);
    EXPECT_EQ(Run("btnFNBeginReadNotifications").at(1), "Номер первого уведомления : 8");

    // One block, byte for byte.
    EXPECT_EQ(Run("btnFNReadNotificationBlock"), QStringList({"Номер текущего уведомления   : 8",
                                                              "Смещение текущего уведомления: 0",
                                                              "Размер текущего уведомления  : 8",
                                                              "Блок данных                  : ",
                                                              QString::fromLatin1(StrToHex(second))}));
    // A reading that does not stand at a notification's start shows nothing.
    Register()->WithNotifications([&](EmulatedNotificationStore &s) { s.Add(first, 9); });
    // This click is made for its side effect: it moves the reading on, so the full reading below
    // does not begin at offset 0.
    Run("btnFNReadNotificationBlock");
    // A marker value: finding 3 again afterwards shows that the refused reading did not touch the
    // edit.
    page.edtNotificationNumber->setText("3");
    EXPECT_TRUE(Run("btnReadNotification").isEmpty());
    EXPECT_EQ(page.edtNotificationNumber->text(), "3");
}

} // namespace
