/*
 * Drives the tag page's combo box, editors and buttons and checks what reaches the driver.
 * FNTagPageTest builds the page; one derived fixture adds a scripted device whose log shows which
 * properties were written and in what order, the other reads back the TLV bytes the emulated
 * register took. A test picks a type, fills the editors and clicks. The scripted device is
 * installed after the page is built, so the page has to reach the device at click time and not
 * keep an earlier one.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "support/LayoutCheck.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFNTag.h"

namespace {

class FNTagPageTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        page = std::make_unique<TfmFNTag>();
    }

    // The ASSERT ends only this helper when it fails, and the calling test runs on. The read-back
    // catches a code that has no entry in the combo box.
    void SelectType(int code)
    {
        page->SetTagType(code);
        ASSERT_EQ(page->GetTagType(), code);
    }

    // Which value editors are on, as letters: i s d f b l.
    QString Enabled() const
    {
        // The letters come out in the order of the array below, not in the order of any layout, so
        // expectations such as "bl" and "fl" depend on it.
        QString on;
        const QPair<QChar, QWidget *> editors[] = {
            {'i', page->edtTagValueInt}, {'s', page->edtTagValueStr},    {'d', page->dtPickerDate},
            {'f', page->edtTagVAlueFVLN}, {'b', page->edtTagValueBin}, {'l', page->edtTagValueLength}};
        for (const auto &[letter, w] : editors)
            if (w->isEnabled())
                on += letter;
        return on;
    }

    std::unique_ptr<TfmFNTag> page;
};

class FNTagScriptedTest : public FNTagPageTest
{
protected:
    void SetUp() override
    {
        FNTagPageTest::SetUp();
        device = UseScriptedDevice();
    }

    // Returns the log of this one click. Both the log and the answers are cleared before the
    // click, not after it, so a test can still look at Calls() and answers.Texts() once the helper
    // has returned.
    QStringList ClickAndLog(QPushButton *button)
    {
        device->ClearLog();
        answers.Clear();
        Click(button);
        return device->Sequence();
    }

    std::shared_ptr<ScriptedDevice> device;
};

TEST_F(FNTagPageTest, EachTypeEnablesItsEditors)
{
    // Rows stand in combo order, and a code is not its index: 11 sits at index 4, between 3 and 5,
    // and code 4 has no row.
    const struct
    {
        int code;
        const char *text;
        const char *enabled;
    } cases[] = {
        {0, "0. Тип Byte", "i"},      {1, "1. Тип Uint16", "i"},
        {2, "2. Тип UInt32", "i"},    {3, "3. Тип VLN", "bl"},
        {11, "11. Тип FVLN", "fl"},   {5, "5. Тип \"битовое поле\"", "bl"},
        {6, "6. Тип UnixTime\"", "d"}, {7, "7. Тип \"строка\"\"", "s"},
        {8, "8. Тип STLV", ""},       {9, "9. Тип ByteArray", ""},
    };
    // Stops here on a different count, because the loop would otherwise leave added entries
    // untested or ask for texts past the end.
    ASSERT_EQ(page->cbTagType->count(), int(std::size(cases)));
    EXPECT_EQ(page->cbTagType->currentIndex(), 0);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].code);
        EXPECT_EQ(page->cbTagType->itemText(i), QString::fromUtf8(cases[i].text));
        // Selecting index 0 in the first pass changes nothing, as it is already current, so that
        // pass checks the state the page starts in.
        page->cbTagType->setCurrentIndex(i);
        EXPECT_EQ(page->GetTagType(), cases[i].code);
        EXPECT_EQ(Enabled(), cases[i].enabled);
        // The time picker has no letter in Enabled(), so it is tied to the date picker here.
        EXPECT_EQ(page->dtPickerTime->isEnabled(), page->dtPickerDate->isEnabled());
    }
    // A disabled edit shows the button face.
    SelectType(8);
    EXPECT_EQ(page->edtTagValueInt->palette().color(QPalette::Base),
              page->edtTagValueInt->palette().color(QPalette::Button));
}

TEST_F(FNTagScriptedTest, OnlyTheEnabledEditorsAreWritten)
{
    page->edtTagNumber->setText("1234");
    // Typed while type 0 is selected, so the string editor is off. The text must stay out of the
    // log for types 8, 9, 2 and 11 and appear only for type 7.
    page->edtTagValueStr->setText("abc");
    SelectType(8);
    EXPECT_EQ(ClickAndLog(page->btnFNSendTag), QStringList({"TagNumber=1234", "TagType=8", "FNSendTag"}));
    SelectType(9);
    EXPECT_EQ(ClickAndLog(page->btnSendTagOperation),
              QStringList({"TagNumber=1234", "TagType=9", "FNSendTagOperation"}));
    SelectType(2);
    // 4294967295 is 0xFFFFFFFF, the largest unsigned 32-bit value. The property is signed, so the
    // same bits are logged as -1.
    page->edtTagValueInt->setText("4294967295");
    EXPECT_EQ(ClickAndLog(page->btnFNSendTag),
              QStringList({"TagNumber=1234", "TagType=2", "TagValueInt=-1", "FNSendTag"}));
    SelectType(7);
    EXPECT_EQ(ClickAndLog(page->btnFNSendTag),
              QStringList({"TagNumber=1234", "TagType=7", "TagValueStr=abc", "FNSendTag"}));
    SelectType(11);
    // The editor takes a decimal comma, while the log prints the number with a point. The value
    // has to be written before its length.
    page->edtTagVAlueFVLN->setText("1,5");
    page->edtTagValueLength->setText("3");
    EXPECT_EQ(ClickAndLog(page->btnFNSendTag),
              QStringList({"TagNumber=1234", "TagType=11", "TagValueFVLND=1.5", "TagValueLength=3", "FNSendTag"}));

    // The picker's milliseconds never go out.
    SelectType(6);
    page->dtPickerDate->setDate(QDate(2024, 5, 6));
    // The 678 ms would add about 7.8e-6 of a day. EXPECT_DOUBLE_EQ allows only about 3e-11 at a
    // value near 45418, so milliseconds that slipped through would fail the test.
    page->dtPickerTime->setTime(QTime(12, 30, 45, 678));
    ClickAndLog(page->btnFNSendTag);
    EXPECT_DOUBLE_EQ(device->Calls().last().state.TagValueDateTime,
                     DateTimeToTDateTime(QDateTime(QDate(2024, 5, 6), QTime(12, 30, 45))));
}

TEST_F(FNTagScriptedTest, BytesComeFromTheNumberInTheirLength)
{
    SelectType(3);
    // 300 is 0x012C, which gives 2c 01 with the low byte first. Length 1 keeps only 2c, length 8
    // pads with zeros, and 0 and 9 lie outside the lengths that work and give no bytes.
    page->edtTagValueBin->setText("300");
    const struct
    {
        const char *length;
        QByteArray bytes;
    } cases[] = {{"2", QByteArray::fromHex("2c01")}, {"1", QByteArray::fromHex("2c")},
                 {"8", QByteArray::fromHex("2c01000000000000")}, {"0", {}}, {"9", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        page->edtTagValueLength->setText(c.length);
        ClickAndLog(page->btnFNSendTag);
        EXPECT_EQ(TextToAnsi(device->Calls().last().state.TagValueBin), c.bytes);
    }
    // The high byte 0x98 survives the trip through text.
    page->edtTagValueBin->setText("$98");
    // The dollar sign marks a hexadecimal number, so this is one byte, 0x98, and not the decimal
    // 98.
    page->edtTagValueLength->setText("1");
    ClickAndLog(page->btnFNSendTag);
    EXPECT_EQ(TextToAnsi(device->Calls().last().state.TagValueBin), QByteArray("\x98"));
}

TEST_F(FNTagScriptedTest, NumberThatDoesNotConvertSendsNothing)
{
    // A row spoils one editor that is enabled for its type. The floating point row uses a point,
    // which is refused here although "1,5" with a comma is accepted elsewhere.
    const struct
    {
        int code;
        QLineEdit *edit;
        const char *text;
        const char *message;
    } cases[] = {
        {0, page->edtTagNumber, "12x", "'12x' is not a valid integer value"},
        {0, page->edtTagValueInt, "", "'' is not a valid integer value"},
        {3, page->edtTagValueBin, "zz", "'zz' is not a valid integer value"},
        {5, page->edtTagValueLength, "1.5", "'1.5' is not a valid integer value"},
        {11, page->edtTagVAlueFVLN, "1.5", "'1.5' is not a valid floating point value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        SelectType(c.code);
        // The old text goes back after the check. Without that, a later row would also meet the
        // bad text of an earlier one and could report the wrong message.
        const QString old = c.edit->text();
        c.edit->setText(c.text);
        // An empty log means that not even TagNumber was written, so a bad value must be found
        // before the first property is set.
        EXPECT_EQ(ClickAndLog(page->btnFNSendTag), QStringList());
        EXPECT_EQ(answers.Texts(), QStringList({c.message}));
        c.edit->setText(old);
    }
}

TEST_F(FNTagScriptedTest, DescriptionOfATypeWithoutEntryLeavesTheEditorsOff)
{
    // Type 4 is a successful answer (0) with a code the combo box does not list.
    device->OnCall(KelvoOp::FNGetTagDescription, [](KelvoState &s) {
        s.TagType = 4;
        s.TagValueLength = 12;
        s.TagDescription = QStringLiteral("Нечто");
        return 0;
    });
    page->edtTagNumber->setText("1999");
    EXPECT_EQ(ClickAndLog(page->btnFNGetTagDescription), QStringList({"TagNumber=1999", "FNGetTagDescription"}));
    EXPECT_TRUE(answers.Texts().isEmpty());
    // Nothing is selected and the editors go off, but the length and the description from the
    // answer are still shown, and no message appears.
    EXPECT_EQ(page->cbTagType->currentIndex(), -1);
    EXPECT_EQ(Enabled(), "");
    EXPECT_EQ(page->edtTagValueLength->text(), "12");
    EXPECT_EQ(page->edtTagDescription->text(), "Нечто");
}

// The register encodes what the page writes.
class FNTagEmulatorTest : public FNTagPageTest
{
protected:
    // Gives an empty array when nothing was sent. That differs from a sent tag without a value,
    // which still has its four bytes of tag and length.
    QByteArray LastSent()
    {
        const QList<SentTag> sent = Register()->SentTags();
        return sent.isEmpty() ? QByteArray() : sent.last().tlv;
    }
};

TEST_F(FNTagEmulatorTest, EveryTypeGoesOutAsItsValue)
{
    page->edtTagNumber->setText("1999");
    // The expected bytes are tag, length and value, low byte first: 1999 is 0x07CF, so cf 07. For
    // type 0, 258 (0x0102) keeps only 02. For type 11, "1,25" becomes 02, the number of decimals,
    // then 125 as 7d 00; 70000 does not fit in the single byte that length 2 leaves after the
    // decimals. The string goes out in code page 866, where Я is 9f.
    const struct
    {
        int code;
        QLineEdit *edit;
        const char *value;
        const char *length;
        const char *hex; // the whole TLV; empty for a refusal
    } cases[] = {
        {0, page->edtTagValueInt, "258", nullptr, "cf070100" "02"},
        {1, page->edtTagValueInt, "258", nullptr, "cf070200" "0201"},
        {2, page->edtTagValueInt, "-1", nullptr, "cf070400" "ffffffff"},
        {3, page->edtTagValueBin, "300", "3", "cf070300" "2c0100"},
        {5, page->edtTagValueBin, "5", "1", "cf070100" "05"},
        {11, page->edtTagVAlueFVLN, "1,25", "3", "cf070300" "027d00"},
        {11, page->edtTagVAlueFVLN, "70000", "2", ""},
        {3, page->edtTagValueBin, "300", "9", ""},
        {7, page->edtTagValueStr, "Яa", nullptr, "cf070200" "9f61"},
        {8, nullptr, nullptr, nullptr, "cf070000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code).arg(c.value).toStdString());
        // Without this, a refused row would find the TLV of the row before it and not an empty
        // result.
        Register()->ClearSentTags();
        SelectType(c.code);
        if (c.edit)
            c.edit->setText(QString::fromUtf8(c.value));
        // Rows without a length leave the previous text in place. The type 7 row runs with "9"
        // still there, which does no harm because that editor is off for its type.
        if (c.length)
            page->edtTagValueLength->setText(c.length);
        Click(page->btnFNSendTag);
        EXPECT_EQ(LastSent().toHex(), QByteArray(c.hex));
        // Empty hex marks a refusal, so the result code must be 0 exactly in the rows that expect
        // bytes.
        EXPECT_EQ(Driver().ResultCode == 0, *c.hex != 0);
    }
    // A VLN from the decimal text when it was written last.
    TDriver &d = Driver();
    d.TagNumber = 1020;
    d.TagType = 3;
    d.TagValueBin = AnsiToText("\x01");
    // Written after TagValueBin, so this value wins: 1250 is 0x04E2, sent as e2 04 and padded with
    // zeros to six bytes. Had the earlier property won, the value would begin with 01.
    d.TagValueVLN = QStringLiteral("1250");
    d.TagValueLength = 6;
    EXPECT_EQ(d.FNSendTag(), 0);
    EXPECT_EQ(LastSent().toHex(), QByteArray("fc030600" "e20400000000"));
}

TEST_F(FNTagEmulatorTest, DescriptionSelectsTheTypeAndShowsItsText)
{
    page->edtTagNumber->setText("1023");
    Click(page->btnFNGetTagDescription);
    EXPECT_EQ(page->cbTagType->currentText(), "11. Тип FVLN");
    EXPECT_EQ(Enabled(), "fl");
    EXPECT_EQ(page->edtTagValueLength->text(), "8");
    EXPECT_EQ(page->edtTagDescription->text(), "Количество предмета расчета");
    // A tag the register does not know gives result 51, and the page must keep the text of the
    // last good answer.
    page->edtTagNumber->setText("9999");
    Click(page->btnFNGetTagDescription);
    EXPECT_EQ(Driver().ResultCode, 51);
    EXPECT_EQ(page->edtTagDescription->text(), "Количество предмета расчета");
}

TEST_F(FNTagEmulatorTest, PageIsTidy)
{
    EXPECT_EQ(LayoutCheck::PageFindings(page.get(), {620, 420}), QStringList());
    // The layout check above runs in any case; the picture is taken only when this variable names
    // a folder. The folder has to exist, since saving does not create it and the test then fails.
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    page->resize(620, 420);
    page->show();
    page->edtTagNumber->setText("1023");
    Click(page->btnFNGetTagDescription);
    EXPECT_TRUE(page->grab().save(QDir(folder).filePath("fmFNTag.png")));
}

} // namespace
