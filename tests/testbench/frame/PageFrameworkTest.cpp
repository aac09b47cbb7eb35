/*
 * Drives pages, forms and tabbed groups with synthetic mouse and key events and checks button
 * states, notifications, shown messages, page ownership and focus. Small helper pages append their
 * calls to a string list that belongs to the test, and comparing the whole list checks order as
 * well as content. Tests of focus first wait for an active window, because Qt reports focus only
 * there. The helper classes carry Q_OBJECT inside a .cpp, which is why the moc output is included
 * at the end.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "testbench/frame/fmuTabbedPage.h"
#include "testbench/frame/untPages.h"

namespace {

// A page that logs its life-cycle calls.
class TLogPage : public TPage
{
    Q_OBJECT
public:
    explicit TLogPage(QStringList *log, const QString &name, QWidget *owner = nullptr) : TPage(owner), FLog(log)
    {
        setObjectName(name);
    }
    void UpdatePage() override { FLog->append(objectName() + ".UpdatePage"); }
    void UpdateObject() override { FLog->append(objectName() + ".UpdateObject"); }

private:
    // Borrowed from the test, which declares the list before any page so that it outlives them.
    QStringList *FLog;
};

// Adds nothing but its own meta-object, which is what lets a search by class tell it from the
// other pages.
class TOtherPage : public TPage
{
    Q_OBJECT
public:
    using TPage::TPage;
};

// A page with two buttons and an action behind the first.
class TActionPage : public TPage
{
    Q_OBJECT
public:
    explicit TActionPage(QWidget *owner = nullptr) : TPage(owner)
    {
        btnRun = new QPushButton(QStringLiteral("Run"), this);
        btnOther = new QPushButton(QStringLiteral("Other"), this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(btnRun);
        layout->addWidget(btnOther);
        // The lambda reads Body at click time, so a test may replace it after construction.
        BindAction(btnRun, &QPushButton::clicked, [this] { Body(); });
    }
    // Starts as an empty lambda rather than an empty std::function, which would throw when called.
    std::function<void()> Body = [] {};
    QPushButton *btnRun;
    QPushButton *btnOther;
};

class TDialogForm : public TBaseForm
{
    Q_OBJECT
public:
    TDialogForm()
    {
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QPushButton(QStringLiteral("b%1").arg(i), this);
            layout->addWidget(buttons[i]);
        }
    }
    QPushButton *buttons[3];
};

class PageFrameworkTest : public FrameTest
{
protected:
    void TearDown() override
    {
        // The handler captures locals of the test body, and these are gone by now; left in place,
        // it would be called with dangling references by a later test.
        PageNotifier().OnChange = nullptr;
        FrameTest::TearDown();
    }
};

TEST_F(PageFrameworkTest, BaseFormRestoresOnlyTheButtonsItDisabled)
{
    TDialogForm form;
    form.buttons[1]->setEnabled(false);
    SetTag(form.buttons[2], TAG_DISABLED_BY_FORM); // a disabled button marked in its design
    form.buttons[2]->setEnabled(false);

    form.EnableButtons(false);
    form.EnableButtons(false); // a second call marks nothing more
    for (QPushButton *b : form.buttons)
        EXPECT_FALSE(b->isEnabled());
    // Only the mark decides: button 0 was marked by the first call, button 2 by the test, and
    // button 1 is disabled without a mark, so it stays off.
    form.EnableButtons(true);

    EXPECT_TRUE(form.buttons[0]->isEnabled());
    EXPECT_FALSE(form.buttons[1]->isEnabled());
    EXPECT_TRUE(form.buttons[2]->isEnabled());
    // The mark must go once it is used, or a later EnableButtons(true) would turn on a button
    // disabled for another reason since.
    EXPECT_EQ(GetTag(form.buttons[0]), 0);
}

TEST_F(PageFrameworkTest, PageNotifiesBeforeItChangesItsButtons)
{
    TActionPage page;
    page.btnOther->setEnabled(false); // disabled by the page itself
    QStringList events;
    PageNotifier().OnChange = [&](QObject *, TChangeType type) {
        // Samples the button at the moment of the call: "start:1" means it was still enabled,
        // "stop:0" that it was not yet enabled again.
        events << QStringLiteral("%1:%2").arg(type == ctStart ? "start" : "stop").arg(page.btnRun->isEnabled());
    };

    page.EnableButtons(false);
    EXPECT_FALSE(page.btnRun->isEnabled());
    page.EnableButtons(true);

    EXPECT_EQ(events, QStringList({"start:1", "stop:0"}));
    EXPECT_TRUE(page.btnRun->isEnabled());
    // Unlike the form above, a page also enables a button that was already off before the pair of
    // calls.
    EXPECT_TRUE(page.btnOther->isEnabled());
}

TEST_F(PageFrameworkTest, ActionEndsQuietlyOrShowsTheFailureAndReenablesTheButtons)
{
    struct Case
    {
        const char *name;
        std::function<void(TActionPage &)> body;
        QStringList messages;
    };
    // Both Check calls must end without a message, while the text of any other exception, the
    // library's own or a standard one, must be shown once and unchanged.
    const Case cases[] = {
        {"check of 5", [](TActionPage &p) { p.Check(5); }, {}},
        {"check of 0", [](TActionPage &p) { p.Check(0); }, {}},
        {"other exception", [](TActionPage &) { throw Exception(QStringLiteral("Сбой")); }, {"Сбой"}},
        {"std exception", [](TActionPage &) { throw std::runtime_error("broken"); }, {"broken"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's answers persist across the loop, so each case starts from an empty list.
        answers.Clear();
        TActionPage page;
        page.show();
        bool disabledInside = false;
        page.Body = [&] {
            // Has to be read inside the action, because the buttons are enabled again by the time
            // the click returns.
            disabledInside = !page.btnOther->isEnabled();
            c.body(page);
        };
        QTest::mouseClick(page.btnRun, Qt::LeftButton);
        EXPECT_TRUE(disabledInside);
        EXPECT_EQ(answers.Texts(), c.messages);
        EXPECT_TRUE(page.btnRun->isEnabled());
        EXPECT_TRUE(page.btnOther->isEnabled());
    }
}

TEST_F(PageFrameworkTest, PagesListFindsByClassAndEmptiesWhenFreed)
{
    QStringList log;
    auto pages = std::make_unique<TPages>();
    auto *group = new TfmTabbedPage;
    group->SetOwner(pages.get());
    for (int i = 0; i < 3; ++i) {
        auto *sheet = new QWidget;
        // The cast gives both branches a common type. Indexes 0 and 1 make log pages, 2 makes the
        // other class.
        TPage *page = i == 2 ? static_cast<TPage *>(new TOtherPage) : new TLogPage(&log, QStringLiteral("p%1").arg(i));
        group->AddSheet(sheet, QStringLiteral("t%1").arg(i));
        page->setParent(sheet);
        // Registration follows creation, so the list holds the group at 0, p0 at 1, p1 at 2 and
        // the other page at 3.
        page->SetOwner(pages.get());
    }
    ASSERT_EQ(pages->Count(), 4);
    // A base class matches its descendants and the first match wins, so TPage finds the group and
    // TLogPage finds p0, not p1.
    EXPECT_EQ(pages->PageByClass(&TPage::staticMetaObject), group);
    EXPECT_EQ(pages->PageByClass<TLogPage>(), pages->Items(1));
    EXPECT_EQ(pages->PageByClass<TOtherPage>(), pages->Items(3));
    EXPECT_EQ(pages->PageByClass(&TActionPage::staticMetaObject), nullptr);
    // With four entries the valid indexes are 0 to 3; both neighbours of that range must throw.
    EXPECT_THROW(pages->Items(4), EListError);
    EXPECT_THROW(pages->Items(-1), EListError);

    // Freeing the group frees the pages on its tabs; all leave the list.
    delete pages->Items(0);
    EXPECT_EQ(pages->Count(), 0);
    pages.reset();
}

TEST_F(PageFrameworkTest, PagesDestructorFreesGroupsAndTheirPages)
{
    QStringList log;
    // QPointer turns null when its object is destroyed, so it can be tested after the list has
    // gone.
    QPointer<TPage> page;
    {
        TPages pages;
        auto *group = new TfmTabbedPage;
        group->SetOwner(&pages);
        auto *sheet = new QWidget;
        group->AddSheet(sheet, QStringLiteral("t"));
        // The page has two ties, the sheet as Qt parent and the list as owner, so freeing the
        // group can remove it while the list is still being emptied.
        page = new TLogPage(&log, QStringLiteral("p"), sheet);
        page->SetOwner(&pages);
        // Has no Qt parent, so the list is its only tie.
        auto *loose = new TOtherPage;
        loose->SetOwner(&pages);
    }
    EXPECT_TRUE(page.isNull());
}

TEST_F(PageFrameworkTest, TabChangeByUserTellsBothPagesAndFromProgramNeither)
{
    QStringList log;
    TfmTabbedPage group;
    for (int i = 0; i < 4; ++i) {
        auto *sheet = new QWidget;
        new TLogPage(&log, QStringLiteral("p%1").arg(i), sheet);
        group.AddSheet(sheet, QStringLiteral("tab %1").arg(i));
    }
    // The tab rectangles used for the clicks below need a laid-out, visible group.
    group.resize(400, 300);
    group.show();
    EXPECT_TRUE(log.isEmpty()); // adding tabs tells nobody

    TTabRows *bar = group.PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    // The page being left is told first, then the one being entered.
    EXPECT_EQ(log, QStringList({"p0.UpdateObject", "p3.UpdatePage"}));

    log.clear();
    // A change made by the program is silent, yet it does move the target: the group's own calls
    // below reach p1.
    group.SetActiveTab(1);
    EXPECT_TRUE(log.isEmpty());
    group.UpdateObject();
    group.UpdatePage();
    EXPECT_EQ(log, QStringList({"p1.UpdateObject", "p1.UpdatePage"}));

    log.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(log, QStringList({"p1.UpdateObject", "p2.UpdatePage"}));

    // By keyboard: an arrow on the tabs, Ctrl+Tab and Ctrl+PgUp on the sheet.
    log.clear();
    QTest::keyClick(bar, Qt::Key_Right);
    // The current sheet is fetched anew for each key because the previous key changed it. From tab
    // 2 the arrow goes to 3, Ctrl+Tab wraps to 0 and Ctrl+PgUp wraps back to 3.
    QTest::keyClick(group.PageControl->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(group.PageControl->currentWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(log, QStringList({"p2.UpdateObject", "p3.UpdatePage", "p3.UpdateObject", "p0.UpdatePage",
                                "p0.UpdateObject", "p3.UpdatePage"}));
    EXPECT_EQ(group.PageControl->currentIndex(), 3);
    EXPECT_TRUE(group.PageControl->currentWidget()->isVisible());
    EXPECT_FALSE(group.PageControl->widget(0)->isVisible());
}

TEST_F(PageFrameworkTest, RemembersFocusedButtonAcrossAnAction)
{
    TActionPage page;
    page.show();
    QApplication::setActiveWindow(&page);
    page.btnOther->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.btnOther->hasFocus(); }, 1000));
    // Disabling a focused widget takes its focus away in Qt, so the page must remember the button
    // at this point.
    page.EnableButtons(false);
    page.btnRun->setFocus(); // disabled: the focus stays where it can
    page.EnableButtons(true);
    EXPECT_TRUE(page.btnOther->hasFocus());

    // A remembered button hidden meanwhile keeps nothing from being enabled.
    page.btnOther->setFocus();
    page.EnableButtons(false);
    page.btnOther->hide();
    page.EnableButtons(true);
    EXPECT_TRUE(page.btnRun->isEnabled());
    EXPECT_TRUE(page.btnOther->isEnabled());
}

// Three buttons, each an action that logs its name.
class TThreeActionsPage : public TPage
{
    Q_OBJECT
public:
    explicit TThreeActionsPage(QStringList *log) : TPage(nullptr)
    {
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QPushButton(QStringLiteral("b%1").arg(i), this);
            layout->addWidget(buttons[i]);
            // Captures by value, since the parameter and the loop variable no longer exist when a
            // click arrives.
            BindAction(buttons[i], &QPushButton::clicked, [log, i] { log->append(QStringLiteral("b%1").arg(i)); });
        }
    }
    QPushButton *buttons[3];
};

TEST_F(PageFrameworkTest, MiddleButtonKeepsTheFocusAndEnterRepeatsOnlyItsAction)
{
    QStringList log;
    TThreeActionsPage page(&log);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QTest::mouseClick(page.buttons[1], Qt::LeftButton);
    EXPECT_EQ(log, QStringList({"b1"}));
    ASSERT_TRUE(page.buttons[1]->hasFocus());
    // The habit of repeating a query: Space, then Enter, on the focused button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(log, QStringList({"b1", "b1", "b1"}));
    EXPECT_TRUE(page.buttons[1]->hasFocus());
}

TEST_F(PageFrameworkTest, BaseFormGivesTheFocusBackToTheMiddleButton)
{
    TDialogForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The middle button is telling: a form that merely focused its first or last button would
    // fail.
    form.buttons[1]->setFocus();
    form.EnableButtons(false);
    form.EnableButtons(true);
    EXPECT_TRUE(form.buttons[1]->hasFocus());
}

} // namespace

#include "PageFrameworkTest.moc"
