/*
 * Puts the product-code page through its kinds, its saved state and its send action. The scripted
 * device records which properties the page writes and in what order, while the last test lets the
 * emulated register turn them into a stored tag. Choose stands in for the user's pick from the
 * list, and GTINEditOn reads whether the GTIN edit is open for input, so the tests share one way
 * of changing the kind and one way of checking its effect.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "platform/Registry.h"
#include "shared/CodePages.h"
#include "shared/ControlParams.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN.h"

namespace {

class FNKTNPageTest : public FiscalPageTest
{
protected:
    // The user's choice of a kind.
    static void Choose(TfmFNKTN &page, int index)
    {
        // Setting the index from code does not make Qt emit activated, which is reserved for the
        // user's own choice, so the signal is sent by hand. The index goes first, so that a
        // handler already finds the new entry current.
        page.cbMarkingType->setCurrentIndex(index);
        emit page.cbMarkingType->activated(index);
    }

    static bool GTINEditOn(const TfmFNKTN &page)
    {
        // The application's palette for this widget gives the untouched colours. An enabled edit
        // must show the standard Base colour and a disabled one the Button colour, so each call
        // checks the look along with the state it returns.
        const QPalette standard = QApplication::palette(page.edtGTIN);
        const QColor expected = standard.color(page.edtGTIN->isEnabled() ? QPalette::Base : QPalette::Button);
        EXPECT_EQ(page.edtGTIN->palette().color(QPalette::Base), expected);
        return page.edtGTIN->isEnabled();
    }
};

TEST_F(FNKTNPageTest, KindsAndTheirTexts)
{
    TfmFNKTN page;
    const struct
    {
        int value;
        const char *item, *info;
    } kinds[] = {
        {0, "Нераспознанный код (0)", "Массив информации шк товара. Длина до 30 байт"},
        {17672, "Код EAN-8, UPC-E (17672)", "Код товара в кодировке EAN-8 в формате ASCII. 8 цифр"},
        {17677, "Код EAN-13, UPC-A (17677)", "Код товара в кодировке EAN-13 в формате ASCII. 13 цифр"},
        {18702, "Код ITF-14 (18702)", "Код товара в кодировке ITF-14 в формате ASCII. 14 цифр"},
        {17485, "Код GS1 Data Matrix (17485)", "Серийный номер (и GTIN)"},
        {21062, "Код мехового изделия (21062)", "Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)"},
        {50452, "Код EGAIS 2.0 PDF14 (50452)", "Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)"},
        {50462, "Код EGAIS 3.0 Data Matrix (50462)", "Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150"},
    };
    // An assertion that ends the test, because the loop below indexes the eight rows and the list
    // entries side by side.
    ASSERT_EQ(page.cbMarkingType->count(), 8);
    EXPECT_EQ(page.cbMarkingType->currentIndex(), 0);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Choose(page, i);
        EXPECT_EQ(page.cbMarkingType->itemText(i), kinds[i].item);
        EXPECT_EQ(page.cbMarkingType->itemData(i).toInt(), kinds[i].value);
        EXPECT_EQ(page.lblDataInfo->text(), kinds[i].info);
        EXPECT_EQ(GTINEditOn(page), kinds[i].value == 17485);
    }
}

// A restart restores the choice without a change event: showing the page
// brings the label and the GTIN edit in line.
TEST_F(FNKTNPageTest, RestoredKindTakesEffectOnceShown)
{
    // Entry 4 is the kind that opens the GTIN edit and entry 2 one that keeps it closed, so the
    // restored page is checked in both directions.
    for (const int kept : {4, 2}) {
        SCOPED_TRACE(kept);
        {
            // The inner scope destroys the first page and its registry object before the second
            // page is built; what the second page shows can then come only from the stored values.
            TfmFNKTN page;
            Choose(page, kept);
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
            SaveControlParams("fmFNKTN", &page, reg);
        }
        TfmFNKTN restored;
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKeyReadOnly(TestBenchParamKey()));
            LoadControlParams("fmFNKTN", &restored, reg);
        }
        restored.show();
        EXPECT_EQ(restored.cbMarkingType->currentIndex(), kept);
        EXPECT_EQ(GTINEditOn(restored), kept == 4);
        EXPECT_EQ(restored.lblDataInfo->text(), kept == 4 ? "Серийный номер (и GTIN)"
                                                          : "Код товара в кодировке EAN-13 в формате ASCII. 13 цифр");
    }
}

TEST_F(FNKTNPageTest, SendWritesTheCodeByTheReadBackKind)
{
    auto device = UseScriptedDevice();
    TfmFNKTN page;
    page.edtGTIN->setText("04600439931256");
    // A lone line feed within a line: the box's line separator.
    const QString twoLines = "01\n02";
    const QString loneFeed = QStringLiteral("ab") + QChar(QChar::LineSeparator) + "cd";
    // In ASCII mode line breaks between paragraphs vanish, so "01\n02" goes out as 0102, while a
    // line separator goes out as a line feed. In hex mode kind 17485 gets the decoded text, 30 31
    // becoming "01", and kind 0 gets the digits themselves in BarcodeHex.
    const struct
    {
        int index;
        bool hex;
        QString code;
        QStringList writes;
    } cases[] = {
        {4, true, "30 31", {"MarkingType=17485", "SerialNumber=01", "GTIN=04600439931256"}},
        {4, false, twoLines, {"MarkingType=17485", "SerialNumber=0102", "GTIN=04600439931256"}},
        {2, false, twoLines, {"MarkingType=17677", "BarCode=0102"}},
        {2, false, loneFeed, {"MarkingType=17677", "BarCode=ab\ncd"}},
        {0, true, "30 31\n32", {"MarkingType=0", "BarcodeHex=30 3132"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writes.join(' ').toStdString());
        Choose(page, c.index);
        (c.hex ? page.rbHEX : page.rbASCII)->setChecked(true);
        page.memBarcode->setPlainText(c.code);
        if (c.code == loneFeed) {
            // The row with the separator is entered again through the text cursor; the box is
            // emptied first, or the code would stand in it twice.
            page.memBarcode->clear();
            page.memBarcode->textCursor().insertText(loneFeed);
        }
        // Clearing here leaves out the writes of earlier rows, so the sequence compared below
        // belongs to this click.
        device->ClearLog();
        Click(page.btnFNSendItemCodeData);
        EXPECT_EQ(device->Sequence(), c.writes + QStringList({"FNSendItemCodeData"}));
    }

    // The driver's read-back kind decides; the result stops nothing.
    device->OnCall(KelvoOp::FNSendItemCodeData, [](KelvoState &) { return 3; });
    Choose(page, 4);
    device->ClearLog();
    Click(page.btnFNSendItemCodeData);
    EXPECT_EQ(Driver().ResultCode, 3);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(FNKTNPageTest, MarkingCodeGoesAsTheItemsTag)
{
    TfmFNKTN page;
    Choose(page, 4);
    page.rbHEX->setChecked(true);
    page.memBarcode->setPlainText("30 31");
    page.edtGTIN->setText("4600439931256");
    Click(page.btnFNSendItemCodeData);
    ASSERT_EQ(Driver().ResultCode, 0);
    // Taking the last element of an empty list is invalid, so the test ends here if nothing was
    // sent.
    ASSERT_FALSE(Register()->SentTags().isEmpty());
    const SentTag sent = Register()->SentTags().last();
    EXPECT_TRUE(sent.operation);
    // 1162: the kind 444D, the GTIN in six bytes, the serial "01".
    EXPECT_EQ(sent.tlv.toHex().toUpper(), "8A040A00444D042F1F9681783031");
}

} // namespace
