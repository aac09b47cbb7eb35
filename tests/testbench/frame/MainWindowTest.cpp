/*
 * Drives the main window as a user would and checks what it shows, what it passes to the driver
 * and what it keeps in the registry. The window reads its settings when it is built and saves them
 * when it is destroyed, so many tests write values first or put the window in an inner block and
 * look at the registry afterwards. Page actions run through a small test page whose result must
 * turn up in the window's panel. Message boxes go to a recorder, whose count and texts tell
 * whether an error was shown.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "platform/Exceptions.h"
#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "testbench/program/PageTable.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/frame/fmuTabbedPage.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"
#include "support/LayoutCheck.h"
#include <QScreen>

namespace {

// A page whose one button runs a status request as a page action.
class TStatusPage : public TPage
{
public:
    TStatusPage()
    {
        btnRun = new QPushButton(QStringLiteral("Run"), this);
        (new QVBoxLayout(this))->addWidget(btnRun);
        // Check turns a non-zero code into an exception, which ends the action. The binding around
        // it is what fills the window's result panel.
        BindAction(btnRun, &QPushButton::clicked, [this] { Check(Driver().GetECRStatus()); });
    }
    QPushButton *btnRun;
};

// The key the window itself uses. It lies below the one that ClearSettings deletes, so values
// written here don't outlive the test.
const QString ParamKey = QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param");

class MainWindowTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    // Has to run before the window is built, because the settings are read then. A failed ASSERT
    // leaves only this helper, not the test that calls it.
    static void WriteParams(const std::function<void(TRegistry &)> &write)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ParamKey, true));
        write(reg);
    }

    // Goes through the paste shortcut, because setText would bypass the field's paste check.
    // Selecting everything first makes the paste replace the old text.
    static void Paste(TfmMain &form, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        form.edtPassword->selectAll();
        QTest::keySequence(form.edtPassword, QKeySequence::Paste);
    }
};

TEST_F(MainWindowTest, BuildsTenGroupsWithAllPagesOfThePageTable)
{
    TfmMain form(PageTable());
    ASSERT_EQ(form.ListBox->count(), 10);
    EXPECT_EQ(form.ListBox->item(0)->text(), QStringLiteral("  01. Состояние"));
    EXPECT_EQ(form.ListBox->item(9)->text(), QStringLiteral("  10. Прочее"));

    const QList<TPageGroup> &table = PageTable();
    ASSERT_EQ(table.size(), 10);
    int tabs = 0;
    QStringList groupNames;
    for (int g = 0; g < 10; ++g) {
        TfmTabbedPage *group = form.GroupPage(g);
        ASSERT_NE(group, nullptr);
        groupNames << group->objectName();
        EXPECT_EQ(form.ListBox->item(g)->text(),
                  QStringLiteral("  %1. %2").arg(g + 1, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(table[g].Caption)));
        ASSERT_EQ(group->PageControl->count(), table[g].Pages.size());
        for (int t = 0; t < group->PageControl->count(); ++t, ++tabs) {
            TPage *page = group->TabPage(t);
            ASSERT_NE(page, nullptr);
            const TPageClass &cls = table[g].Pages[t];
            // Comparing the meta objects demands the exact class of the table entry, where a cast
            // would also accept a derived one.
            EXPECT_EQ(page->metaObject(), cls.Meta);
            EXPECT_EQ(group->PageControl->tabText(t), page->windowTitle());
            // The object name is the class name without its leading T, as in TfmFN and fmFN. Saved
            // settings use object names in their value names, so a renamed class or control loses
            // its stored values.
            EXPECT_EQ(page->objectName(), QString::fromLatin1(cls.Meta->className()).mid(1));
        }
    }
    EXPECT_EQ(tabs, 66);
    // The first group has the plain name, and the other nine get a suffix from _1 to _9 to keep
    // the names unique.
    EXPECT_EQ(groupNames.first(), QStringLiteral("fmTabbedPage"));
    for (int n = 1; n < 10; ++n)
        EXPECT_EQ(groupNames[n], QStringLiteral("fmTabbedPage_%1").arg(n));
    // The 66 tabs and the 10 group pages that hold them.
    EXPECT_EQ(form.Pages().Count(), 76);

    // A few captions of the page table to the character.
    EXPECT_EQ(form.GroupPage(2)->PageControl->tabText(3), QStringLiteral("Чек коррекции (ФФД 1.05)"));
    EXPECT_EQ(form.GroupPage(5)->PageControl->tabText(5), QStringLiteral("2D штрихкод"));
    EXPECT_EQ(form.GroupPage(9)->PageControl->tabText(13), QStringLiteral("Маппинг налоговых ставок"));
    EXPECT_EQ(form.GroupPage(5)->TabPage(5)->objectName(), QStringLiteral("fm2DBarcode"));

    // First start: group 1 with its first tab; no message.
    EXPECT_EQ(form.ShownPage(), form.GroupPage(0));
    EXPECT_EQ(form.ListBox->currentRow(), 0);
    EXPECT_EQ(form.GetTabIndex(), 0);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(form.edtPassword->text(), QString::number(Driver().Password));
}

TEST_F(MainWindowTest, SelectingAGroupShowsItAndTellsBothGroups)
{
    TfmMain form(PageTable());
    // isVisible is false for children of a window that isn't shown, so the checks below need this.
    form.show();
    form.ListBox->setCurrentRow(4);
    EXPECT_EQ(form.ShownPage(), form.GroupPage(4));
    EXPECT_TRUE(form.GroupPage(4)->isVisible());
    EXPECT_FALSE(form.GroupPage(0)->isVisible());
}

TEST_F(MainWindowTest, PageActionOnTheEmulatorFillsTheResultPanel)
{
    TfmMain form(PageTable());
    // The page is a window of its own and not part of the form, yet its action has to report to
    // the form's panel.
    TStatusPage page;
    page.show();
    // A marker that must be gone afterwards; without it a panel that is never written could go
    // unnoticed.
    form.edtResult->setText(QStringLiteral("old"));
    QTest::mouseClick(page.btnRun, Qt::LeftButton);

    EXPECT_TRUE(form.edtResult->text().startsWith(QStringLiteral("(0) ")));
    EXPECT_EQ(form.edtResult->text(), QStringLiteral("(0) ") + QString(Driver().ResultCodeDescription));
    // The duration differs from run to run, so only its form is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ мс$")).match(form.edtTime->text()).hasMatch())
        << form.edtTime->text().toStdString();
    EXPECT_FALSE(form.edtInput->text().isEmpty());
    EXPECT_EQ(form.edtInput->text(), QString(Driver().ECRInput));
    EXPECT_EQ(form.edtOutput->text(), QString(Driver().ECROutput));
    EXPECT_EQ(form.edtOperator->text(), QString::number(Driver().OperatorNumber));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(MainWindowTest, PageActionOnTheScriptedDeviceShowsItsResult)
{
    // Set up before the window is built, so that the driver the window first asks for already runs
    // on this device.
    auto device = UseScriptedDevice();
    device->SetResultText(5, QStringLiteral("Неверный пароль"));
    // The handler reads this variable by reference, so one handler gives code 0 on the first click
    // and 5 on the second.
    int next = 0;
    device->OnCall(KelvoOp::GetECRStatus, [&](KelvoState &state) {
        state.ECRInput = QStringLiteral("11 1E 00 00 00");
        state.ECROutput = QStringLiteral("11 00 1E");
        state.OperatorNumber = 29;
        return next;
    });
    TfmMain form(PageTable());
    TStatusPage page;
    page.show();

    QTest::mouseClick(page.btnRun, Qt::LeftButton);
    EXPECT_EQ(form.edtResult->text(), QStringLiteral("(0) ") + device->resultText(0));
    EXPECT_EQ(form.edtInput->text(), QStringLiteral("11 1E 00 00 00"));
    EXPECT_EQ(form.edtOutput->text(), QStringLiteral("11 00 1E"));
    EXPECT_EQ(form.edtOperator->text(), QStringLiteral("29"));

    next = 5;
    QTest::mouseClick(page.btnRun, Qt::LeftButton);
    EXPECT_EQ(form.edtResult->text(), QStringLiteral("(5) Неверный пароль"));
    // The button must be usable again after a failed action as well.
    EXPECT_TRUE(page.btnRun->isEnabled());
    EXPECT_EQ(answers.Count(), 0); // a failed check shows no box
    EXPECT_EQ(device->CallCount(KelvoOp::GetECRStatus), 2);
}

TEST_F(MainWindowTest, CaptionShowsTheConnection)
{
    TfmMain form(PageTable());
    const QString d = form.GetDefCaption();
    EXPECT_EQ(d, QStringLiteral("Tolvane ") + GetFileVersionInfoStr() + QStringLiteral(" [") + TKelvo::ProgID()
                     + QStringLiteral("] (64-bit)"));
    struct Case
    {
        int type;
        QString expected;
    };
    // Types 1 and 2 share the caption with the computer name, and types without a text of their
    // own show the bare caption.
    const Case cases[] = {
        {0, d + " [Serial: COM3 Baudrate 115200]"},
        {1, d + " [DCOM:SERVER1 COM3 Baudrate 115200]"},
        {2, d + " [DCOM:SERVER1 COM3 Baudrate 115200]"},
        {6, d + " [TCP: 10.0.0.5: 7778]"},
        {3, d},
        {4, d},
        {5, d},
        {7, d},
    };
    TDriver &driver = Driver();
    driver.ComNumber = 3;
    // The driver stores a code, not the speed: 6 stands for 115200.
    driver.BaudRate = 6;
    driver.ComputerName = QStringLiteral("SERVER1");
    driver.IPAddress = QStringLiteral("10.0.0.5");
    driver.TCPPort = 7778;
    for (const Case &c : cases) {
        driver.ConnectionType = c.type;
        form.UpdateCaption();
        EXPECT_EQ(form.windowTitle(), c.expected) << c.type;
    }
    driver.ConnectionType = 0;
    driver.BaudRate = 42; // an unknown code reads as 4800
    form.UpdateCaption();
    EXPECT_EQ(form.windowTitle(), d + " [Serial: COM3 Baudrate 4800]");
}

TEST_F(MainWindowTest, CaptionFollowsAPageThatChangesTheConnection)
{
    TfmMain form(PageTable());
    TStatusPage page;
    page.show();
    // Setting the property alone doesn't touch the caption. The test never calls UpdateCaption, so
    // the refresh has to come from the page action.
    Driver().ConnectionType = 6;
    QTest::mouseClick(page.btnRun, Qt::LeftButton);
    EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("[TCP: ")));
}

TEST_F(MainWindowTest, PasswordFieldTakesDigitsOnly)
{
    TfmMain form(PageTable());
    form.show();
    form.edtPassword->clear();
    answers.Clear();
    // The letters are dropped one by one without a message, and the driver's password follows each
    // change of the text.
    QTest::keyClicks(form.edtPassword, QStringLiteral("1a2b"));
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("12"));
    EXPECT_EQ(Driver().Password, 12);
    QTest::keyClick(form.edtPassword, Qt::Key_Backspace);
    EXPECT_EQ(Driver().Password, 1);
}

TEST_F(MainWindowTest, PasswordPastesAreChecked)
{
    TfmMain form(PageTable());
    form.show();
    Driver().Password = 30;
    form.edtPassword->setText(QStringLiteral("30"));
    answers.Clear();

    // All digits, but 1025 of them: the length is refused with the field's own message, not with
    // the conversion error that follows for "12x". In both cases the field and the driver keep 30.
    Paste(form, QString(1025, QLatin1Char('1')));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Некорректное значение в поле \"Password\"")});
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("30"));

    answers.Clear();
    Paste(form, QStringLiteral("12x"));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'12x' is not a valid integer value")});
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("30"));
    EXPECT_EQ(Driver().Password, 30);

    answers.Clear();
    Paste(form, QStringLiteral("25"));
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("25"));
    EXPECT_EQ(Driver().Password, 25);
}

TEST_F(MainWindowTest, PasswordTextThatDoesNotReadKeepsTheDriversValue)
{
    TfmMain form(PageTable());
    form.show();
    Driver().Password = 30;
    answers.Clear();
    // setText bypasses the key filter and the paste check, so this text does reach the field. It
    // is too large for an int, and the driver keeps its last good value.
    form.edtPassword->setText(QStringLiteral("99999999999"));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'99999999999' is not a valid integer value")});
    EXPECT_EQ(Driver().Password, 30);
    // The field uses the same integer conversion as the rest of the program, so hex text set in
    // code is read: $1F is 31.
    form.edtPassword->setText(QStringLiteral("$1F"));
    EXPECT_EQ(Driver().Password, 31);

    // The error box taking the focus is no leaving of the field: the text
    // stays for correcting; moving to another control shows the driver's value.
    answers.Clear();
    form.edtPassword->setText(QStringLiteral("31."));
    EXPECT_EQ(answers.Count(), 1);
    // The events are sent by hand so that the reason for losing the focus is certain. That reason
    // alone decides whether the text is kept or replaced.
    QFocusEvent toBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form.edtPassword, &toBox);
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("31."));
    QFocusEvent toControl(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(form.edtPassword, &toControl);
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("31"));
    EXPECT_EQ(Driver().Password, 31);
}

TEST_F(MainWindowTest, SettingsSurviveANewWindow)
{
    // Declared outside the block because the window has to be destroyed, and so save its settings,
    // before the checks start.
    QSize size;
    {
        TfmMain form(PageTable());
        form.show();
        form.ListBox->setCurrentRow(4);
        form.GroupPage(4)->PageControl->setCurrentIndex(2);
        form.resize(780, 560); // within the offscreen screen of 800 by 600
        size = form.size();
        form.edtPassword->setText(QStringLiteral("4321"));
    }
    EXPECT_FALSE(DriverExists()); // freed with the window

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ParamKey));
        const QString name = QStringLiteral("fmMain.pnlMain.pnlInfo.edtPassword");
        // The password is stored in protected form: a binary value in which the typed digits can't
        // be found.
        EXPECT_EQ(reg.GetDataType(name), rdBinary);
        EXPECT_FALSE(reg.ReadBinaryData(name).contains("4321"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("PageIndex")), 4);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("TabIndex")), 2);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("MPWidth")), 780);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("MPHeigth")), 560);
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("MPTop")));
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("MPLeft")));
    }

    // The driver was freed with the first window, so the password 4321 can only reach the new one
    // through the stored settings.
    TfmMain form(PageTable());
    EXPECT_EQ(form.ListBox->currentRow(), 4);
    EXPECT_EQ(form.ShownPage(), form.GroupPage(4));
    EXPECT_EQ(form.GetTabIndex(), 2);
    EXPECT_EQ(form.size(), size);
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("4321"));
    EXPECT_EQ(Driver().Password, 4321);
    EXPECT_EQ(answers.Count(), 0);
}

// The fiscal-storage status page in the window: after a query from the
// middle of its buttons the focus is back on that button, and Enter repeats
// that query, never the key update at the end of the page.
TEST_F(MainWindowTest, EnterAfterAPageActionRepeatsItAndNothingElse)
{
    auto device = UseScriptedDevice();
    TfmMain form(PageTable());
    form.show();
    // A widget can only have the keyboard focus in an active window, and the test depends on where
    // the focus goes.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *page = form.Pages().PageByClass<TfmFN>();
    ASSERT_NE(page, nullptr);
    // Finds the group and tab that hold the page, so the test doesn't break when the page table is
    // reordered.
    for (int g = 0; g < form.ListBox->count(); ++g)
        for (int t = 0; t < form.GroupPage(g)->PageControl->count(); ++t)
            if (form.GroupPage(g)->TabPage(t) == page) {
                form.ListBox->setCurrentRow(g);
                form.GroupPage(g)->PageControl->setCurrentIndex(t);
            }
    ASSERT_TRUE(page->isVisible());
    QTest::mouseClick(ButtonByName(page, "btnFNGetSerial"), Qt::LeftButton);
    ASSERT_TRUE(ButtonByName(page, "btnFNGetSerial")->hasFocus());
    // Drops the query made by the click, so the log holds only what Enter sets off.
    device->ClearLog();
    // Sent to whichever widget has the focus, not to the button directly: a focus that had moved
    // on would show up as a different operation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(device->Operations(), QStringList({"FNGetSerial"}));
}

TEST_F(MainWindowTest, WindowKeepsItsSizeAndPlaceAcrossAllGroupsWithinTheScreen)
{
    TfmMain form(PageTable());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    const QRect start = form.geometry();
    EXPECT_EQ(start.size(), form.DesignSize());
    EXPECT_TRUE(area.contains(form.frameGeometry())) << area.width() << "x" << area.height();
    for (int g = 0; g < form.ListBox->count(); ++g) {
        form.ListBox->setCurrentRow(g);
        // Lets pending layout and resize events run, because a page that needs more room would
        // change the window only then.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.geometry(), start) << "group " << g + 1;
    }
    // As small as the menu, the list and the result panel allow: well inside
    // a screen of 1024 by 768, and the window can get there.
    const QSize smallest = form.minimumSizeHint().expandedTo(form.minimumSize());
    EXPECT_LE(smallest.width(), 745);
    EXPECT_LE(smallest.height(), 400);
    form.resize(smallest);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), smallest);
    EXPECT_EQ(LayoutCheck::Findings(form.pnlInfo), QStringList());
    // The button's geometry is relative to its parent, so it is moved by the parent's position
    // before it is compared with the window.
    EXPECT_TRUE(form.rect().contains(form.btnClose->geometry().translated(form.btnClose->parentWidget()->pos())));
}

TEST_F(MainWindowTest, StoredSizesAndPlacesAreFittedToTheScreen)
{
    struct Case
    {
        int left, top, width, height;
        bool keepsSize;
    };
    // A size that doesn't fit the screen or isn't positive is replaced as a whole by the design
    // size: 790 by 9000 loses its width too, though that alone would fit in 800. A position far
    // outside only moves the window and leaves 700 by 500 alone.
    const Case cases[] = {
        {0, 0, 2147483647, 2147483647, false},
        {-2147483647, -2147483647, 700, 500, true},
        {100000, 100000, 700, 500, true},
        {10, 10, -5, 0, false},
        {10, 10, 790, 9000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        WriteParams([&](TRegistry &reg) {
            reg.WriteInteger(QStringLiteral("MPLeft"), c.left);
            reg.WriteInteger(QStringLiteral("MPTop"), c.top);
            reg.WriteInteger(QStringLiteral("MPWidth"), c.width);
            reg.WriteInteger(QStringLiteral("MPHeigth"), c.height);
        });
        {
            // The inner block destroys the window before the registry is read, since the fitted
            // size is written on the way out.
            TfmMain form(PageTable());
            form.show();
            const QRect area = form.screen()->availableGeometry();
            EXPECT_EQ(form.size(), c.keepsSize ? QSize(c.width, c.height) : form.DesignSize());
            EXPECT_TRUE(area.contains(form.frameGeometry()));
        }
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ParamKey));
        EXPECT_LE(reg.ReadInteger(QStringLiteral("MPWidth")), 800); // the fitted size is saved
        // Without this the next case would start from the values this window has just saved.
        ClearSettings();
    }
}

TEST_F(MainWindowTest, GroupTabsAllShowInRowsAndTheWindowPassesTheLayoutCheck)
{
    TfmMain form(PageTable());
    form.show();
    // Indexes count from 0, so these are groups 7, 8 and 10, whose tabs need more than one row.
    for (int g : {6, 7, 9}) {
        form.ListBox->setCurrentRow(g);
        TfmTabbedPage *group = form.GroupPage(g);
        QCoreApplication::processEvents();
        TTabRows *bar = group->PageControl->tabBar();
        EXPECT_GT(bar->rowCount(), 1) << "group " << g + 1;
        // A tab that lay partly outside the bar could be reached only by scrolling, which the rows
        // are there to avoid.
        for (int t = 0; t < group->PageControl->count(); ++t)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(t))) << "group " << g + 1 << " tab " << t;
    }
    // Saves a picture only when the variable names a folder. The loop ended on index 9, so the
    // picture shows group 10.
    if (const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS"); !folder.isEmpty())
        form.grab().save(folder + QStringLiteral("/fmMain-group10.png"));
    form.ListBox->setCurrentRow(0);
    EXPECT_EQ(LayoutCheck::PageFindings(&form, form.DesignSize()), QStringList());
}

TEST_F(MainWindowTest, SavedIndexesOutOfRangeAreIgnored)
{
    struct Case
    {
        int page;
        int tab;
        int expectedPage;
        int expectedTab;
    };
    // The two indexes are checked separately: a bad group falls back to the first one and still
    // takes the stored tab 1. Group index 9 has tabs 0 to 13, so 13 is accepted while 14 and -1
    // give tab 0.
    const Case cases[] = {
        {-1, 1, 0, 1},
        {10, 1, 0, 1},
        {9, 14, 9, 0},
        {9, -1, 9, 0},
        {9, 13, 9, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.tab);
        WriteParams([&](TRegistry &reg) {
            reg.WriteInteger(QStringLiteral("PageIndex"), c.page);
            reg.WriteInteger(QStringLiteral("TabIndex"), c.tab);
        });
        TfmMain form(PageTable());
        EXPECT_EQ(form.ListBox->currentRow(), c.expectedPage);
        EXPECT_EQ(form.ShownPage(), form.GroupPage(c.expectedPage));
        EXPECT_EQ(form.GetTabIndex(), c.expectedTab);
        // The window saves once more when it is destroyed at the end of the iteration, after this
        // call, so each case has to write both indexes itself.
        ClearSettings();
    }
}

TEST_F(MainWindowTest, MistypedValuesCostOnlyThemselves)
{
    WriteParams([](TRegistry &reg) {
        reg.WriteInteger(QStringLiteral("fmMain.pnlMain.pnlInfo.edtPassword"), 77); // not a text
        reg.WriteString(QStringLiteral("TabIndex"), QStringLiteral("three")); // not a number
        reg.WriteInteger(QStringLiteral("PageIndex"), 2);
        reg.WriteInteger(QStringLiteral("MPWidth"), 780);
    });
    {
        // Only the two mistyped values fall back to defaults. The group index is still used, and
        // so is the width, even though no height is stored with it.
        TfmMain form(PageTable());
        EXPECT_EQ(form.ListBox->currentRow(), 2);
        EXPECT_EQ(form.GetTabIndex(), 0);
        EXPECT_EQ(form.width(), 780);
        EXPECT_EQ(form.edtPassword->text(), QString::number(Driver().Password));
        EXPECT_EQ(answers.Count(), 0);
    }
    // The exit keeps what was read, not the defaults.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ParamKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PageIndex")), 2);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("MPWidth")), 780);
}

TEST_F(MainWindowTest, DamagedProtectedPasswordReadsAsMissing)
{
    WriteParams([](TRegistry &reg) {
        // Has the binary type of a protected password, but the 40 equal bytes can't be turned back
        // into a text. The field then shows the driver's own password.
        reg.WriteBinaryData(QStringLiteral("fmMain.pnlMain.pnlInfo.edtPassword"), QByteArray(40, '\x5a'));
        reg.WriteInteger(QStringLiteral("PageIndex"), 3);
    });
    TfmMain form(PageTable());
    // The stored group is still read, so the damaged value doesn't stop the loading.
    EXPECT_EQ(form.ListBox->currentRow(), 3);
    EXPECT_EQ(form.edtPassword->text(), QString::number(Driver().Password));
}

TEST_F(MainWindowTest, PlainPasswordFromEarlierRunsIsRead)
{
    WriteParams([](TRegistry &reg) {
        // A value of string type is taken as the password itself, while the window saves it as
        // binary. Both types have to stay readable.
        reg.WriteString(QStringLiteral("fmMain.pnlMain.pnlInfo.edtPassword"), QStringLiteral("15"));
    });
    TfmMain form(PageTable());
    EXPECT_EQ(form.edtPassword->text(), QStringLiteral("15"));
    EXPECT_EQ(Driver().Password, 15);
}

TEST_F(MainWindowTest, FailedDriverCreationIsReportedOnceAndTheWindowStillOpens)
{
    // Set before the window is built, so that the window's own first use of the driver fails.
    SetDriverFactory([]() -> std::shared_ptr<TDriver> { throw Exception(QStringLiteral("класс не зарегистрирован")); });
    WriteParams([](TRegistry &reg) {
        reg.WriteString(QStringLiteral("fmMain.pnlMain.pnlInfo.edtPassword"), QStringLiteral("15"));
        reg.WriteInteger(QStringLiteral("PageIndex"), 6);
        reg.WriteInteger(QStringLiteral("TabIndex"), 3);
    });
    TfmMain form(PageTable());
    // Building the window needs the driver for the caption as well as the stored password, yet the
    // user gets a single message.
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("Ошибка создания объекта драйвера: класс не зарегистрирован")});
    // The full caption needs the driver, so a fixed title stands in for it.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Тест драйвера"));
    EXPECT_EQ(form.ListBox->currentRow(), 6); // loading went on past the password
    EXPECT_EQ(form.GetTabIndex(), 3);
    EXPECT_FALSE(DriverExists());

    // The paste check is in place all the same.
    form.show();
    answers.Clear();
    Paste(form, QString(1025, QLatin1Char('7')));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Некорректное значение в поле \"Password\"")});

    // Each later action reports the failure again.
    answers.Clear();
    TStatusPage page;
    page.show();
    QTest::mouseClick(page.btnRun, Qt::LeftButton);
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("Ошибка создания объекта драйвера: класс не зарегистрирован")});
    EXPECT_TRUE(page.btnRun->isEnabled());
}

TEST_F(MainWindowTest, LanguageMenuWritesTheChoiceAndAsksForARestart)
{
    // The language is cached for the run and stored in a file, so both must go for the test to
    // start from the default, Russian.
    ClearLanguageCache();
    QFile::remove(GetLanguageParamsFileName());
    TfmMain form(PageTable());
    EXPECT_TRUE(form.miRussian->isChecked());
    EXPECT_FALSE(form.miEnglish->isChecked());

    answers.Clear();
    form.miEnglish->trigger();
    // Choosing the language that is already chosen asks for the restart again, and the item stays
    // checked instead of being toggled off.
    form.miEnglish->trigger();
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_EQ(answers.Last().text, QStringLiteral("Для измения языка необходимо перезапустить приложение"));
    EXPECT_EQ(answers.Last().caption, QStringLiteral("Внимание"));
    EXPECT_TRUE(form.miEnglish->isChecked());
    EXPECT_FALSE(form.miRussian->isChecked());
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU")); // the run keeps its language

    // Stands in for a restart: with the cache empty, the language is read from the file again.
    ClearLanguageCache();
    EXPECT_EQ(GetLanguage(), QStringLiteral("EN"));
    TfmMain second(PageTable());
    EXPECT_TRUE(second.miEnglish->isChecked());
    EXPECT_FALSE(second.miRussian->isChecked());
    // The choice is in a file and not in the registry, so ClearSettings wouldn't remove it, and
    // later tests would start in English.
    QFile::remove(GetLanguageParamsFileName());
    ClearLanguageCache();
}

TEST_F(MainWindowTest, MailLinkCarriesTheSubjectAndVersion)
{
    TfmMain form(PageTable());
    answers.Clear();
    form.miMailto->trigger();
    ASSERT_EQ(answers.Count(), 1);
    // The recorder takes the request to open the address, so no mail program starts during the
    // test.
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::OpenUrl);
    QUrl url = answers.Last().url;
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@example.com"));
    // The subject holds Cyrillic letters and spaces, which a URL carries percent-encoded, so it is
    // compared in decoded form.
    EXPECT_EQ(url.query(QUrl::FullyDecoded),
              QStringLiteral("subject=Тест драйвера  ") + GetModuleVersion());
}

TEST_F(MainWindowTest, AboutBoxShowsTheTitleAndTestVersion)
{
    TfmMain form(PageTable());
    form.show();
    QString title;
    QStringList lines;
    // Has to be arranged before the menu item is triggered, because trigger doesn't return until
    // the dialog is closed. The callback copies the texts while the dialog exists and then closes
    // it with the click on btnOK.
    WhenModal([&](QWidget *w) {
        title = w->findChild<QLabel *>(QStringLiteral("NameLabel"))->text();
        auto *list = w->findChild<QListWidget *>(QStringLiteral("lbVersion"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    form.miAbout->trigger();
    EXPECT_EQ(title, QStringLiteral("Tolvane"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Версия теста: ") + GetModuleVersion() + QStringLiteral(" (64-bit)")});
}

TEST_F(MainWindowTest, SplitterKeepsTheListBetweenItsLimits)
{
    TfmMain form(PageTable());
    form.show();
    // 200 is the last width the splitter accepts.
    EXPECT_TRUE(form.SplitterCanResize(200));
    EXPECT_FALSE(form.SplitterCanResize(201));
    form.SetListWidth(180);
    EXPECT_EQ(form.ListBox->width(), 180);
    form.resize(150, form.height()); // a narrow window narrows the list
    // The bound uses the real width, as the window may stop at its minimum before 150. At 150 the
    // list could be at most 130 wide, and in a very narrow window the limit stays at 14.
    EXPECT_LE(form.ListBox->maximumWidth(), qMax(14, form.width() - 20));
}

} // namespace
