/*
 * Checks the About box: what it shows, where it opens and where its links lead. Its settings come
 * from the registry key AboutKey, which the fixture deletes before and after a test, so defaults
 * apply unless the test writes values. The box is modal, so a timer callback inspects it and
 * clicks OK while ShowAboutBox is still running.
 */
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/fmuAbout.h"

namespace {

const QString AboutKey = QStringLiteral("\\SOFTWARE\\Ostrevan\\About");

class AboutBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { TRegistry().DeleteKey(AboutKey); }
    void TearDown() override { TRegistry().DeleteKey(AboutKey); }
};

TEST_F(AboutBoxTest, ShowsTitleLinesAndTheMakersSettings)
{
    {
        // The inner scope ends the registry object before the box reads the key.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AboutKey, true));
        reg.WriteString(QStringLiteral("FirmName"), QStringLiteral("Фирма"));
        reg.WriteString(QStringLiteral("SupportMail"), QStringLiteral("help@test.invalid"));
    }
    // Filled inside the callback, while the box and its widgets still exist, and compared after it
    // has closed.
    QString title, firm, mail;
    QStringList lines;
    QPoint centre, screenCentre;
    // The opener sits in a corner; the box still opens in the screen's centre.
    QWidget opener;
    opener.setGeometry(0, 0, 200, 100);
    opener.show();
    // Queued before the modal call, this runs in the event loop that ShowAboutBox starts; the
    // click is what lets that call return.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        centre = w->frameGeometry().center();
        screenCentre = w->screen()->geometry().center();
        EXPECT_EQ(w->objectName(), QStringLiteral("fmAbout"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("О программе"));
        title = w->findChild<QLabel *>("NameLabel")->text();
        firm = w->findChild<QLabel *>("lblFirmName")->text();
        mail = w->findChild<QLabel *>("lblSupportMail")->text();
        auto *list = w->findChild<QListWidget *>("lbVersion");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        QTest::mouseClick(w->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    ShowAboutBox(&opener, QStringLiteral("Zelmo"), {QStringLiteral("Версия 1"), QStringLiteral("Версия 2")});
    // Two pixels leave room for rounding when a centre falls between pixels.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(title, QStringLiteral("Zelmo"));
    EXPECT_EQ(firm, QStringLiteral("Фирма"));
    EXPECT_TRUE(mail.contains(QStringLiteral("help@test.invalid")));
    EXPECT_EQ(lines, QStringList({"Версия 1", "Версия 2"}));
}

TEST_F(AboutBoxTest, DefaultsArePlaceholdersAndLinksGoToTheShell)
{
    TAboutSettings s = AboutSettings();
    EXPECT_EQ(s.SupportMail, QStringLiteral("support@example.com"));
    EXPECT_TRUE(s.WebSite.contains(QStringLiteral("example.com")));

    Dialogs::ScopedAnswerer answers;
    TfmAbout about;
    // Emitting the signal stands in for a click on the link, so the box need not be shown.
    emit about.lblSupportMail->linkActivated(QStringLiteral("mailto:support@example.com"));
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::OpenUrl);
    EXPECT_EQ(answers.Last().url, QUrl(QStringLiteral("mailto:support@example.com")));
}

} // namespace
