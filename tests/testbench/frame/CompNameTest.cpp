#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "testbench/frame/CompName.h"

namespace {

TEST(CompNameTest, CancelKeepsTheNameAndOkGivesTheTypedOne)
{
    QString name = QStringLiteral("OLDPC");
    bool helpShown = false;
    WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TBrowseFolderDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->edtName->text(), QStringLiteral("OLDPC"));
        EXPECT_EQ(dlg->lblText->text(), QStringLiteral("Укажите имя компьютера"));
        helpShown = dlg->btnHelp->isVisible();
        QTest::mouseClick(dlg->btnHelp, Qt::LeftButton); // does nothing
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(BrowseComputer(nullptr, name, QStringLiteral("Укажите имя компьютера"), -1));
    EXPECT_EQ(name, QStringLiteral("OLDPC"));
    EXPECT_TRUE(helpShown);

    WhenModal([](QWidget *w) {
        auto *dlg = qobject_cast<TBrowseFolderDlg *>(w);
        EXPECT_FALSE(dlg->btnHelp->isVisible());
        dlg->edtName->clear();
        EXPECT_FALSE(dlg->btnOk->isEnabled()); // no empty name
        QTest::keyClicks(dlg->edtName, QStringLiteral(" SERVER2 "));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(BrowseComputer(nullptr, name, QString(), 0));
    EXPECT_EQ(name, QStringLiteral("SERVER2"));

    WhenModal([](QWidget *w) {
        auto *dlg = qobject_cast<TBrowseFolderDlg *>(w);
        dlg->lbComputers->setCurrentRow(0);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(BrowseComputer(nullptr, name, QString(), 0));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, QStringLiteral("SERVER2"));
}

TEST(CompNameTest, AnEmptyNameSelectsNothing)
{
    QString name;
    QString shown = QStringLiteral("?");
    int selected = -1;
    bool okEnabled = true;
    WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TBrowseFolderDlg *>(w);
        dlg->lbComputers->setFocus(); // the list takes the focus first
        QCoreApplication::processEvents();
        shown = dlg->edtName->text();
        selected = int(dlg->lbComputers->selectedItems().size());
        okEnabled = dlg->btnOk->isEnabled();
        dlg->reject();
    });
    EXPECT_FALSE(BrowseComputer(nullptr, name, QString(), 0));
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(name, QString());
}

TEST(CompNameTest, OpensCentredAndAtTheCornerWhenLargerThanTheScreen)
{
    EXPECT_EQ(CenteredPosition(QSize(400, 300), QSize(1000, 700)), QPoint(300, 200));
    EXPECT_EQ(CenteredPosition(QSize(1200, 300), QSize(1000, 700)), QPoint(0, 200));
    EXPECT_EQ(CenteredPosition(QSize(1200, 900), QSize(1000, 700)), QPoint(0, 0));
}

} // namespace
