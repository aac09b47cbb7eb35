/*
 * Presses the buttons of three device pages and checks both what the page shows and what the
 * register holds afterwards. Most tests prepare and inspect the register directly through
 * Register(), while those about the exact driver traffic call UseScriptedDevice first and compare
 * its logged sequence. Each fixture owns its page as a member, and the ware fixture also stores
 * ware 7 and points the page at it. The last test passes a page through the registry to check that
 * a typed key is not kept.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmAuthKey.h"
#include "testbench/pages/device/TfmLoader.h"
#include "testbench/pages/device/TfmWares.h"

namespace {

// Prices in a locale with "." and "," as the group separator.
class WaresPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The page member is constructed before SetUp runs, so this locale counts only for what is
        // formatted or parsed from here on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        WareRecord w;
        w.department = 3;
        w.price = Currency(12.5);
        w.text = QStringLiteral("Хлеб");
        // The values are positions in the tax combo boxes. The second tax is not assigned and is
        // expected to show as "нет", the entry for no group.
        w.tax[0] = 1;
        w.tax[2] = 2;
        w.tax[3] = 4;
        // The eight registers get different amounts, 0.00, 10.25 and so on up to 71.75, so the
        // report test notices if two of them are swapped.
        for (int i = 0; i < 8; ++i)
            w.registers[i] = Currency(i * 10.25);
        Register()->SetWare(7, w);
        page.edtWareCode->setValue(7);
    }

    TfmWares page;
};

TEST_F(WaresPageTest, ReadShowsTheWare)
{
    Click(Button(page, "btnReadWare"));
    EXPECT_EQ(page.edtDepartment->value(), 3);
    EXPECT_EQ(page.edtPrice->text(), "12.50");
    EXPECT_EQ(page.edtStringForPrinting->text(), "Хлеб");
    EXPECT_EQ(page.cbTax[0]->currentText(), "1 группа");
    EXPECT_EQ(page.cbTax[1]->currentText(), "нет");
    EXPECT_EQ(page.cbTax[2]->currentText(), "2 группа");
    EXPECT_EQ(page.cbTax[3]->currentIndex(), 4);

    // A ware the database lacks changes no control.
    page.edtWareCode->setValue(8);
    // The price is changed first, since a leftover 12.50 could not show whether the failed read
    // touched the field.
    page.edtPrice->setText("1");
    Click(Button(page, "btnReadWare"));
    EXPECT_EQ(page.edtPrice->text(), "1");
    EXPECT_EQ(page.edtDepartment->value(), 3);
    EXPECT_NE(int(Driver().ResultCode), 0);
}

TEST_F(WaresPageTest, WithoutTheDecimalPointPricesAreWholeUnits)
{
    // The stored 12.5 is shown as 12, and the update then writes the shown text back, so the
    // fraction is gone from the register as well.
    Driver().PointPosition = false;
    Click(Button(page, "btnReadWare"));
    EXPECT_EQ(page.edtPrice->text(), "12");
    Click(Button(page, "btnUpdateWare"));
    // Stops the test if the ware is absent, because the next line dereferences the result.
    ASSERT_TRUE(Register()->Ware(7));
    EXPECT_EQ(Register()->Ware(7)->price, Currency(12));
}

TEST_F(WaresPageTest, UpdateAndDeleteByCode)
{
    // SetUp stores no ware 20, so this update has to create the record, not change one.
    page.edtWareCode->setValue(20);
    page.edtDepartment->setValue(2);
    page.edtPrice->setText("1234.56");
    page.edtStringForPrinting->setText("Молоко");
    page.cbTax[1]->setCurrentIndex(3);
    Click(Button(page, "btnUpdateWare"));
    const auto w = Register()->Ware(20);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->price, Currency(1234.56));
    EXPECT_EQ(w->department, 2);
    EXPECT_EQ(w->text, "Молоко");
    EXPECT_EQ(w->tax[1], 3);

    Click(Button(page, "btnDeleteWare"));
    EXPECT_FALSE(Register()->Ware(20));
}

// The page hands over its fields one after another and converts the price only when its turn
// comes. A bad price therefore leaves the code and the department already assigned, but no price
// and no operation follow.
TEST_F(WaresPageTest, PriceThatIsNoNumberStopsBeforeTheUpdate)
{
    auto device = UseScriptedDevice();
    // The group separator is refused even though the locale has it, and an empty text is an error,
    // not a zero.
    for (const char *price : {"12,5x", "1,234.5", "", "abc"}) {
        SCOPED_TRACE(price);
        device->ClearLog();
        answers.Clear();
        page.edtPrice->setText(price);
        page.edtDepartment->setValue(5);
        Click(Button(page, "btnUpdateWare"));
        EXPECT_EQ(device->Sequence(), QStringList({"WareCode=7", "Department=5"}));
        ASSERT_EQ(answers.Texts().size(), 1);
        EXPECT_EQ(answers.Texts()[0], QStringLiteral("'%1' is not a valid floating point value").arg(price));
    }
}

TEST_F(WaresPageTest, RegisterReport)
{
    // The old text must be gone from the report, which shows that the memo is replaced and not
    // appended to.
    page.memOut->setPlainText("old");
    Click(Button(page, "btnGetWareBaseCashRegs"));
    EXPECT_EQ(Lines(page.memOut),
              QStringList({"Запрос денежных регистров по коду товара: 7", "",
                           "Регистр продаж по данному товару в чеке: 0.00",
                           "Регистр покупок по данному товару в чеке: 10.25",
                           "Регистр возврата продаж по данному товару в чеке: 20.50",
                           "Регистр возврата покупок по данному товару в чеке: 30.75",
                           "Регистр продаж по данному товару за смену: 41.00",
                           "Регистр покупок по данному товару за смену: 51.25",
                           "Регистр возврата продаж по данному товару за смену: 61.50",
                           "Регистр возврата покупок по данному товару за смену: 71.75"}));

    // Ware 8 is not in the register, and the memo ends up empty: neither the heading nor the
    // previous ware's figures stay.
    page.edtWareCode->setValue(8);
    Click(Button(page, "btnGetWareBaseCashRegs"));
    EXPECT_EQ(Lines(page.memOut), QStringList());
}

class LoaderPageTest : public PageTest
{
protected:
    TfmLoader page;
};

TEST_F(LoaderPageTest, ShowsTheLoadersVersion)
{
    Register()->SetLoaderVersion("2.07");
    Click(Button(page, "btnReadLoaderVersion"));
    EXPECT_EQ(page.edtLoaderVersion->text(), "2.07");

    // The register's version changes before the failing read, so a page that ignored the error
    // would show 3.00. The field has to keep 2.07.
    Register()->SetLoaderVersion("3.00");
    Register()->FailNext(KelvoOp::ReadLoaderVersion, 80);
    Click(Button(page, "btnReadLoaderVersion"));
    EXPECT_EQ(page.edtLoaderVersion->text(), "2.07");
    EXPECT_EQ(int(Driver().ResultCode), 80);
}

class AuthKeyPageTest : public PageTest
{
protected:
    TfmAuthKey page;
};

// A write is accepted only while no key is stored, a rewrite replaces the stored one, and both
// insist on exactly 32 hexadecimal digits, which make 16 bytes.
TEST_F(AuthKeyPageTest, WriteRewriteAndReset)
{
    const QString key = "00112233445566778899AABBCCDDEEFF";
    const QByteArray bytes = QByteArray::fromHex(key.toLatin1());
    EXPECT_EQ(page.edtAuthKey->echoMode(), QLineEdit::Password);

    // The steps build on each other, each starting with the key the one before left in the
    // register, so their order matters. The refused texts are too short, one byte too long, or end
    // in a G, which is no hexadecimal digit.
    const struct
    {
        const char *button;
        QString text;
        bool accepted;
        QByteArray stored;
    } steps[] = {
        {"btnWriteAuthKey", "0011", false, {}},
        {"btnWriteAuthKey", key + "00", false, {}},
        {"btnWriteAuthKey", "00112233445566778899AABBCCDDEEFG", false, {}},
        {"btnWriteAuthKey", key, true, bytes},
        {"btnWriteAuthKey", "FF" + key.mid(2), false, bytes}, // a key is there already
        {"btnRewriteAuthKey", "FF" + key.mid(2), true, QByteArray::fromHex(("FF" + key.mid(2)).toLatin1())},
        {"btnRewriteAuthKey", "xyz", false, QByteArray::fromHex(("FF" + key.mid(2)).toLatin1())},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.text.toStdString());
        page.edtAuthKey->setText(s.text);
        Click(Button(page, s.button));
        // An accepted key is wiped from the edit, while a refused text stays there to be
        // corrected.
        EXPECT_EQ(page.edtAuthKey->text(), s.accepted ? QString() : s.text);
        EXPECT_EQ(Register()->AuthKey(), s.stored);
        EXPECT_EQ(int(Driver().ResultCode) == 0, s.accepted);
    }

    Click(Button(page, "btnResetAuthKey"));
    EXPECT_TRUE(Register()->AuthKey().isEmpty());
    // The text left by the last refused step is still there, so the reset neither uses nor clears
    // the edit.
    EXPECT_EQ(page.edtAuthKey->text(), "xyz");
}

TEST_F(AuthKeyPageTest, KeyIsPassedAsTypedAndNeverSaved)
{
    auto device = UseScriptedDevice();
    // The spaces at the ends and in the middle have to reach the driver, since the page does not
    // trim or check the text itself.
    page.edtAuthKey->setText(" 0a 1b ");
    Click(Button(page, "btnWriteAuthKey"));
    EXPECT_EQ(device->Sequence(), QStringList({"AuthKey= 0a 1b ", "WriteAuthKey"}));

    page.edtAuthKey->setText("00112233445566778899AABBCCDDEEFF");
    {
        // The braces close this registry key before the same one is opened again for reading.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
        // The edit holds a full key at this moment, so a save that did not skip it would leave a
        // value with its name.
        SaveControlParams("fmAuthKey", &page, reg);
        for (const QString &name : reg.GetValueNames())
            EXPECT_FALSE(name.contains("edtAuthKey")) << name.toStdString();
    }
    TfmAuthKey restored;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(TestBenchParamKey()));
    // A new page is loaded from what was saved, which covers the case of a key stored under some
    // other name.
    LoadControlParams("fmAuthKey", &restored, reg);
    EXPECT_EQ(restored.edtAuthKey->text(), QString());
}

} // namespace
