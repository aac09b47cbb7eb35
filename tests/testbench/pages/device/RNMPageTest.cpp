#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuRNM.h"

namespace {

class RNMPageTest : public PageTest
{
protected:
    QString Generate(const QString &number, const QString &inn, const QString &serial)
    {
        page.edtNumber->setText(number);
        page.edtINN->setText(inn);
        page.edtSerial->setText(serial);
        Click(Button(page, "btnOpenDrawer"));
        return page.edtRNM->text();
    }

    TfmRNM page;
};

TEST_F(RNMPageTest, GeneratedNumbers)
{
    const struct
    {
        QString number, inn, serial, rnm;
    } cases[] = {
        // The number is ten zeros and the CRC of 42 '0'.
        {"", "", "", "0000000000027160"},
        {"0000000000", "000000000000", "00000000000000000000", "0000000000027160"},
        // The check value of the CRC over "123456789" with the rest zeros
        // differs from the empty one: the parts are padded on the left.
        {"1", "", "", "0000000001" + QString(GenerateRNM("0000000001", "", "").mid(10))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Generate(c.number, c.inn, c.serial), c.rnm) << c.number.toStdString();

    // Longer parts are cut to their first characters.
    EXPECT_EQ(GenerateRNM("12345678901", "7700000000", "42"), GenerateRNM("1234567890", "7700000000", "42"));
    EXPECT_EQ(GenerateRNM("1", "1234567890123", "42"), GenerateRNM("1", "123456789012", "42"));
    EXPECT_EQ(GenerateRNM("1", "2", QByteArray(21, '9')), GenerateRNM("1", "2", QByteArray(20, '9')));

    // The CRC has at most five digits, so the 11th character is always '0'.
    for (const char *serial : {"", "1", "0012345678", "99999999999999999999", "31337", "271828"})
        for (const char *inn : {"", "7700000000", "999999999999"}) {
            const QByteArray rnm = GenerateRNM("12", inn, serial);
            ASSERT_EQ(rnm.size(), 16);
            EXPECT_EQ(rnm[10], '0') << inn << " " << serial;
            EXPECT_TRUE(rnm.startsWith("0000000012"));
        }
}

TEST_F(RNMPageTest, KeyFilterDropsTypedLettersButNotPastes)
{
    for (QLineEdit *edit : {page.edtNumber, page.edtINN, page.edtSerial}) {
        edit->clear();
        QTest::keyClicks(edit, "12a.");
        // A Cyrillic letter, as a keyboard layout types it.
        QKeyEvent cyrillic(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ж"));
        QApplication::sendEvent(edit, &cyrillic);
        QTest::keyClicks(edit, "3 x");
        EXPECT_EQ(edit->text(), "12.3") << edit->objectName().toStdString();
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "12.");
    }

    QApplication::clipboard()->setText("Ж");
    page.edtSerial->clear();
    page.edtSerial->setFocus();
    QTest::keyClick(page.edtSerial, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page.edtSerial->text(), "Ж");
    page.edtNumber->setText("1");
    page.edtINN->clear();
    Click(Button(page, "btnOpenDrawer"));
    // The letter enters the CRC as its windows-1251 byte 0xC6.
    EXPECT_EQ(page.edtRNM->text(), QString(GenerateRNM("1", "", "\xC6")));
    EXPECT_NE(page.edtRNM->text(), QString(GenerateRNM("1", "", QByteArray("Ж"))));
}

TEST_F(RNMPageTest, SerialNumberFromTheDevice)
{
    Register()->SetSerial("0099887766");
    Click(Button(page, "btnGetSerial"));
    EXPECT_EQ(page.edtSerial->text(), "0099887766");

    Register()->FailNext(KelvoOp::ReadSerialNumber, 80);
    page.edtSerial->setText("1");
    Click(Button(page, "btnGetSerial"));
    EXPECT_EQ(page.edtSerial->text(), "1");
    EXPECT_EQ(int(Driver().ResultCode), 80);
}

} // namespace
