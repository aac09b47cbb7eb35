/*
 * Drives real Qt widgets to check how the wizard handles typed, pasted and device-supplied input.
 * The INN page is filled from the emulated register and asked to move on, a digits-only line edit
 * is fed through keys and the clipboard, and the main form gets Enter on each of its two buttons.
 * The page tests pass their choices through the shared controller, which the fixture renews around
 * every test.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/pages/fmuINN.h"
#include "wizard/registration/untDriver.h"

namespace {

class WizardInputTest : public WizardPageTest
{
};

// An empty result means that no Exception was thrown, so comparing with QString() asserts success.
QString Refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Re-registration of an organisation whose register holds a person's
// 12-digit number: shown whole, refused by the check with its text.
TEST_F(WizardInputTest, TaxpayerNumberFromTheDeviceIsShownWholeAndRefusedForAnOrganisation)
{
    const int fs = Register()->ModelParam(72).toInt(); // the register's table for logical table 18
    Register()->SetTableValue(fs, 1, 2, QStringLiteral("500100732259"));
    Register()->SetTableValue(fs, 1, 3, QStringLiteral("0000000001000001"));
    Controller().Yur = true;
    Controller().RegParams.FirstTime = false;
    Controller().RegParams.NewFN = true;
    TfmINN page;
    page.PageShow();
    EXPECT_EQ(page.edtINN->text(), QStringLiteral("500100732259"));
    EXPECT_EQ(Refusal([&] { page.Next(); }), QStringLiteral("Введен некорректный ИНН!"));

    // As a person the same number goes on.
    Controller().Yur = false;
    // Showing the same page object again makes it work under the changed Yur flag.
    page.PageShow();
    Answers.PushButton(IDOK);
    EXPECT_EQ(Refusal([&] { page.Next(); }), QString());
    EXPECT_EQ(Controller().RegParams.INN, QStringLiteral("500100732259"));
}

TEST_F(WizardInputTest, PastesIntoDigitsOnlyFieldsAreFilteredLikeTyping)
{
    QLineEdit edit;
    DigitsOnly(&edit);
    edit.setText(QStringLiteral("123"));
    edit.show();
    QApplication::setActiveWindow(&edit);
    // The letter makes the whole paste drop out; it is not reduced to "7707". Ctrl+V and paste()
    // are separate routes into the edit, so both are tried.
    QApplication::clipboard()->setText(QStringLiteral("77a07"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    // Typing is filtered key by key: 4 is appended, x is ignored.
    QTest::keyClicks(&edit, QStringLiteral("4x"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
    QApplication::clipboard()->setText(QStringLiteral("7707"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12347707"));
}

// Enter presses the button that has the focus, "Далее >" only otherwise.
TEST_F(WizardInputTest, EnterPressesTheFocusedButton)
{
    TfmMain form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus and key handling depend on an active window, so nothing is sent before this holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.EnablePrev(true);
    QSignalSpy prev(form.btnPrev, &QPushButton::clicked);
    QSignalSpy next(form.btnNext, &QPushButton::clicked);
    form.btnPrev->setFocus();
    QTest::keyClick(form.btnPrev, Qt::Key_Return);
    EXPECT_EQ(prev.count(), 1);
    EXPECT_EQ(next.count(), 0);

    form.btnNext->setFocus();
    QTest::keyClick(form.btnNext, Qt::Key_Return);
    EXPECT_EQ(prev.count(), 1);
    EXPECT_EQ(next.count(), 1);
}
