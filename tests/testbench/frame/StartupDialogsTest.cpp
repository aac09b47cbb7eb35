/*
 * Drives three dialogs without the main window: two forms holding numbered payment sums and one
 * that takes a tag value. A test sets field texts, calls the dialog's handlers or clicks OK, then
 * checks the sums, the dialog result and the messages gathered in answers. Sums are integers in
 * units of 1/10000, typed with a comma or a point. Field texts outlive a dialog object, so a
 * second dialog starts from what the first one held or from what WriteParam stored before it was
 * built.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/device/fmuExpayments2.h"
#include "testbench/pages/device/tagsetting.h"
#include "testbench/pages/fiscal-storage/TfmExPayments.h"

namespace {

const QString ParamKey = QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param");
// %1 takes the field number. The tests compare whole messages, so the line break and the quotes
// count too.
const QString BadAmount = QStringLiteral("Некорректное значение в поле\r\n\"Summ%1\"");

using StartupDialogsTest = FrameTest;

// Returns void because ASSERT_TRUE needs it. A failed assert leaves only this helper, and the
// calling test runs on.
void WriteParam(const QString &name, const QString &value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ParamKey, true));
    reg.WriteString(name, value);
}

TEST_F(StartupDialogsTest, ExPaymentsTakesAllSumsOrNone)
{
    TfmExPayments dlg;
    EXPECT_EQ(answers.Count(), 0);
    for (int n = 3; n <= 13; ++n)
        EXPECT_EQ(dlg.Summ[n], 0);
    dlg.Field(3)->setText(QStringLiteral("12,3"));
    dlg.Field(4)->setText(QStringLiteral("1.5"));
    dlg.UpdateObject();
    EXPECT_EQ(dlg.Summ[3], 123000);
    EXPECT_EQ(dlg.Summ[4], 15000);

    // OK with one bad field: the message, the dialog stays, no sum changes.
    dlg.Field(3)->setText(QStringLiteral("7"));
    dlg.Field(7)->setText(QStringLiteral("abc"));
    bool accepted = false;
    // Queued before exec() and run by its event loop, since exec() blocks until the dialog ends.
    // The second click, with field 7 repaired, is what lets exec() return.
    QTimer::singleShot(0, &dlg, [&] {
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
        // The click is handled synchronously, so a dialog still visible here has refused OK.
        accepted = !dlg.isVisible();
        dlg.Field(7)->setText(QStringLiteral("0"));
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(answers.Texts(), QStringList{BadAmount.arg(7)});
    // The 7 typed before the refused OK counts only after the accepted one: 7 * 10000.
    EXPECT_EQ(dlg.Summ[3], 70000);
}

TEST_F(StartupDialogsTest, ExPaymentsClosedWithoutOkKeepsItsSums)
{
    TfmExPayments dlg;
    dlg.Field(5)->setText(QStringLiteral("10"));
    QTimer::singleShot(0, &dlg, [&] { dlg.close(); });
    dlg.exec();
    EXPECT_EQ(dlg.Summ[5], 0);
}

TEST_F(StartupDialogsTest, ExPaymentsFieldsSurviveARestartAndABadOneIsReported)
{
    {
        // The inner scope destroys this dialog before the next one is built, which stands in for a
        // restart.
        TfmExPayments dlg;
        dlg.Field(3)->setText(QStringLiteral("2,5"));
        dlg.Field(9)->setText(QStringLiteral("x1"));
    }
    TfmExPayments dlg;
    EXPECT_EQ(dlg.Field(3)->text(), QStringLiteral("2,5"));
    EXPECT_EQ(dlg.Field(9)->text(), QStringLiteral("x1"));
    EXPECT_EQ(answers.Texts(), QStringList{BadAmount.arg(9)});
    EXPECT_EQ(dlg.Summ[3], 0); // none taken from a refused set
}

TEST_F(StartupDialogsTest, ExPayments2ReadsSavedSumsAndABadOneAsZero)
{
    {
        TfmExPayments2 first;
        for (int n = 5; n <= 16; ++n)
            EXPECT_EQ(first.Summ[n], 0);
        // The last field's name is one ahead of its index, so Summ[16] is stored under edtSumm17.
        EXPECT_EQ(first.Field(16)->objectName(), QStringLiteral("edtSumm17"));
        EXPECT_EQ(first.Field(5)->toolTip(), QStringLiteral("Summ5 "));
        EXPECT_EQ(first.Field(16)->toolTip(), QStringLiteral("Summ16"));
    }
    // Written after the first dialog is gone, so nothing it saves on closing can replace these
    // values.
    WriteParam(QStringLiteral("fmExPayments2.edtSumm5"), QStringLiteral("1,5"));
    WriteParam(QStringLiteral("fmExPayments2.edtSumm6"), QStringLiteral("2.25"));
    WriteParam(QStringLiteral("fmExPayments2.edtSumm7"), QStringLiteral("много"));
    WriteParam(QStringLiteral("fmExPayments2.edtSumm17"), QStringLiteral("3"));
    answers.Clear();
    TfmExPayments2 dlg;
    EXPECT_EQ(dlg.Summ[5], 15000);
    EXPECT_EQ(dlg.Summ[6], 22500);
    // Unlike TfmExPayments, a bad saved text costs only its own sum: the others are taken and no
    // message appears.
    EXPECT_EQ(dlg.Summ[7], 0);
    EXPECT_EQ(dlg.Summ[16], 30000);
    EXPECT_EQ(answers.Count(), 0);

    // OK refuses the bad text and changes nothing.
    dlg.Field(5)->setText(QStringLiteral("9"));
    // Field 7 still holds the bad text, so the 9 in field 5 must not become 90000.
    EXPECT_THROW(dlg.UpdateObject(), Exception);
    EXPECT_EQ(dlg.Summ[5], 15000);
}

TEST_F(StartupDialogsTest, TagDialogChecksItsValue)
{
    TTagSettingForm dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Тег"));
    EXPECT_FALSE(dlg.TagValueEdit->isEnabled());
    struct Case
    {
        int kind;
        QString value;
        bool accepted;
    };
    // Pairs on both sides of a limit: 255 and 256 for a byte, 256 and 257 characters for text. The
    // kind doubles as the index in TagTypeCombo.
    const Case cases[] = {
        {TTagSettingForm::tkByte, QStringLiteral("255"), true},
        {TTagSettingForm::tkByte, QStringLiteral("256"), false},
        {TTagSettingForm::tkText, QString(256, QLatin1Char('t')), true},
        {TTagSettingForm::tkText, QString(257, QLatin1Char('t')), false},
        {TTagSettingForm::tkVLN, QStringLiteral("100000"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.left(10).toStdString());
        answers.Clear();
        // Wipes the Accepted left by the previous case, which would otherwise make a refused value
        // look accepted.
        dlg.setResult(0);
        dlg.TagTypeCombo->setCurrentIndex(c.kind);
        dlg.TagTypeComboChange();
        EXPECT_TRUE(dlg.TagValueEdit->isEnabled());
        dlg.TagValueEdit->setText(c.value);
        dlg.OkButtonClick();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(answers.Texts(), c.accepted ? QStringList() : QStringList{QStringLiteral("Invalib value")});
    }
    // The edit is enabled after the loop, so this proves that choosing this type switches it off
    // again.
    dlg.TagTypeCombo->setCurrentIndex(TTagSettingForm::tkSTLV);
    dlg.TagTypeComboChange();
    EXPECT_FALSE(dlg.TagValueEdit->isEnabled());
}

} // namespace

namespace {

TEST_F(StartupDialogsTest, DialogsPassTheLayoutCheck)
{
    TfmExPayments payments;
    EXPECT_EQ(LayoutCheck::PageFindings(&payments, payments.size()), QStringList());
    TfmExPayments2 payments2;
    EXPECT_EQ(LayoutCheck::PageFindings(&payments2, payments2.size()), QStringList());
    TTagSettingForm tag;
    EXPECT_EQ(LayoutCheck::PageFindings(&tag, tag.size()), QStringList());
}

} // namespace
