// The tray window under offscreen (no notification area): start-up
// settings, apply, and the port and client lists following clients that
// connect over TCP, lock and leave.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeWidget>
#include <QScreen>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "server/com/TCPServer.h"
#include "server/com/Zelmo.h"
#include "server/frame/fmuMain.h"
#include "server/ports/ComPort.h"
#include "server/ports/ServerSettings.h"
#include "support/LayoutCheck.h"
#include "support/client/DataBlockClient.h"
#include "support/server/PtyDeviceEmulator.h"

namespace {

using DataBlock::TWireVariant;

// Runs the event loop between checks, because the window changes only when its events are
// processed; a plain sleep would never see the change. The condition is tested before the time, so
// one that already holds returns at once.
bool WaitUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class TrayWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings stored by an earlier test would be read by the next window, so both the
        // registry key and the global copy are put back to the start.
        TRegistry reg;
        reg.DeleteKey(QString::fromLatin1(ServerSettingsKey));
        ServerSettings.SetDefaults();
    }
    void TearDown() override { ServerSettings.SetDefaults(); }

    // Opens the registry anew on each call, so it sees what the window has really stored. -12345
    // marks a missing key or value and is unlike any setting expected here.
    static int StoredInt(const char *name)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(ServerSettingsKey)) || !reg.ValueExists(QString::fromLatin1(name)))
            return -12345;
        return reg.ReadInteger(QString::fromLatin1(name));
    }

    // TCP on a free loopback port, through the window's own controls.
    static int EnableTcp(TfmMain &w)
    {
        // Set before Apply starts listening, so the test server is reachable only from this
        // machine.
        w.Server()->Address = QHostAddress::LocalHost;
        w.chbTCPEnabled->setChecked(true);
        // Port 0 lets the system pick a free one, so tests don't collide. The number in the edit
        // is then no use, and the real one is taken from the dispatcher.
        w.edtTCPPort->setText(QStringLiteral("0"));
        QTest::mouseClick(w.btnApply, Qt::LeftButton);
        EXPECT_TRUE(w.Server()->Active());
        return w.Server()->Dispatcher()->ListenPort();
    }
};

} // namespace

TEST_F(TrayWindowTest, StartWithoutRegistryKeyShowsDefaultsAndStoresThem)
{
    TfmMain w;
    // The icon exists only where the desktop has a notification area, so the test holds with or
    // without one.
    EXPECT_EQ(w.TrayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Zelmo ")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (64-bit)")));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.chbTCPEnabled->isChecked());
    EXPECT_EQ(w.edtTCPPort->text(), QStringLiteral("211"));
    EXPECT_FALSE(w.edtTCPPort->isEnabled());
    EXPECT_EQ(w.udTimeout->value(), 10);
    EXPECT_FALSE(w.chbAutoUnlock->isChecked());
    EXPECT_FALSE(w.chbAutoCancel->isChecked());
    // Cancelling a receipt depends on automatic unlocking: this box can be used only while that
    // one is checked.
    EXPECT_FALSE(w.chbAutoCancel->isEnabled());
    EXPECT_FALSE(w.btnApply->isEnabled());
    EXPECT_FALSE(w.Server()->Active());
    EXPECT_EQ(StoredInt("TCPPort"), 211);
    // The window shows seconds and the registry holds milliseconds: 10 becomes 10000.
    EXPECT_EQ(StoredInt("CloseTimeout"), 10000);
}

TEST_F(TrayWindowTest, RegistryTimeoutInWholeSecondsAndSwitchesNeverStored)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(ServerSettingsKey), true));
        // 1500 ms is shown as 1 whole second, and the start stores the shown value back as 1000.
        reg.WriteInteger(QStringLiteral("CloseTimeout"), 1500);
    }
    {
        TfmMain w;
        EXPECT_EQ(w.udTimeout->value(), 1);
        EXPECT_EQ(StoredInt("CloseTimeout"), 1000);
    }
    {
        // The switches change this run only: /p30 shows 30 seconds and /a checks automatic
        // unlocking, while the registry keeps the 1000 stored by the window before.
        TfmMain w({QStringLiteral("/p30"), QStringLiteral("/a")});
        EXPECT_EQ(w.udTimeout->value(), 30);
        EXPECT_TRUE(w.chbAutoUnlock->isChecked());
        EXPECT_EQ(StoredInt("CloseTimeout"), 1000); // the start-up apply kept the registry's
        EXPECT_EQ(StoredInt("AutoPortClose"), 0);
    }
}

TEST_F(TrayWindowTest, CancelDropsEditsAndBadPortChangesNothing)
{
    // Answers and records message boxes, which would otherwise stop the test waiting for a user.
    Dialogs::ScopedAnswerer answers;
    TfmMain w;
    w.ShowProperties();
    EXPECT_TRUE(w.isVisible());
    w.udTimeout->setValue(25);
    w.chbAutoUnlock->setChecked(true);
    EXPECT_TRUE(w.chbAutoCancel->isEnabled());
    EXPECT_TRUE(w.btnApply->isEnabled());
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    // Cancel may hide the window or minimize it, so both are accepted.
    EXPECT_FALSE(w.isVisible() && !w.isMinimized());
    w.ShowProperties();
    // Showing the window again must bring back the applied values, not the dropped edits.
    EXPECT_EQ(w.udTimeout->value(), 10);
    EXPECT_FALSE(w.chbAutoUnlock->isChecked());

    w.chbTCPEnabled->setChecked(true);
    // The port text has to be converted before any setting changes; otherwise TCP would be on in
    // ServerSettings while the server isn't listening.
    w.edtTCPPort->setText(QStringLiteral("abc"));
    QTest::mouseClick(w.btnApply, Qt::LeftButton);
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().text, QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_FALSE(ServerSettings.TCPEnabled);
    EXPECT_FALSE(w.Server()->Active());
    EXPECT_EQ(StoredInt("TCPEnabled"), 0);

    // Enter in the timeout edit: no number is the conversion error, and the
    // text stays; a number is taken.
    w.edtTimeout->clear();
    QTest::keyClick(w.udTimeout, Qt::Key_Return);
    ASSERT_EQ(answers.Count(), 2);
    EXPECT_EQ(answers.Last().text, QStringLiteral("'' is not a valid integer value"));
    EXPECT_EQ(w.edtTimeout->text(), QString());
    w.edtTimeout->setText(QStringLiteral("42"));
    QTest::keyClick(w.udTimeout, Qt::Key_Return);
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_EQ(w.udTimeout->value(), 42);
}

TEST_F(TrayWindowTest, TcpPortInUseEndsTheStart)
{
    // A second server takes a port of the system's choice, and that number goes into the registry
    // as the window's own, so listening there must fail.
    TTCPServer other;
    other.Address = QHostAddress::LocalHost;
    other.SetPort(0);
    other.SetEnabled(true);
    ASSERT_TRUE(other.Update());
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(ServerSettingsKey), true));
        reg.WriteInteger(QStringLiteral("TCPEnabled"), 1);
        reg.WriteInteger(QStringLiteral("TCPPort"), other.Dispatcher()->ListenPort());
    }
    // The constructor itself throws, so no window exists afterwards. A try block is used because
    // the message is checked as well as the type.
    try {
        TfmMain w;
        ADD_FAILURE() << "started";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("on API 'bind'"))) << e.Message().toStdString();
    }
    EXPECT_EQ(StoredInt("TCPEnabled"), 1); // a failed start stores nothing
}

TEST_F(TrayWindowTest, ListsFollowClientsThatConnectLockAndLeave)
{
    TPtyDeviceEmulator device(TPtyDeviceEmulator::Protocol1);
    ASSERT_TRUE(device.Start());
    TComPort::SetDevicePath(7, device.SlavePath());
    TfmMain w;
    const int port = EnableTcp(w);
    EXPECT_FALSE(w.btnApply->isEnabled());
    w.ShowProperties();

    TDataBlockClient a, b;
    a.ConnectTcp(QStringLiteral("127.0.0.1"), port);
    b.ConnectTcp(QStringLiteral("127.0.0.1"), port);
    const int oa = a.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    const int ob = b.CreateObject(QStringLiteral("ZelmoLib.Zelmo"));
    a.CallInt(oa, QStringLiteral("Connect"), {TWireVariant::I4(4312), TWireVariant::Text(QStringLiteral("shop.exe")),
                                              TWireVariant::Text(QStringLiteral("CASH1"))});
    b.CallInt(ob, QStringLiteral("Connect"), {TWireVariant::I4(77), TWireVariant::Text(QStringLiteral("b.exe")),
                                              TWireVariant::Text(QStringLiteral("CASH2"))});
    // The reply to Connect doesn't mean that the row is already there, so list changes are awaited
    // and not checked straight after a call.
    ASSERT_TRUE(WaitUntil([&] { return w.lvClients->topLevelItemCount() == 2; }));
    QTreeWidgetItem *first = w.lvClients->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("1"));
    EXPECT_EQ(first->text(1), QStringLiteral("CASH1"));
    EXPECT_EQ(first->text(2), QStringLiteral("4312"));
    EXPECT_EQ(first->text(3), QStringLiteral("shop.exe"));
    EXPECT_EQ(w.lvClients->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(w.edtClientCount->text(), QStringLiteral("2"));

    EXPECT_EQ(a.CallInt(oa, QStringLiteral("LockPort"), {TWireVariant::I4(7)}), 0);
    ASSERT_TRUE(WaitUntil([&] {
        // The count is tested first, since asking for item 0 of an empty list gives a null
        // pointer. Waiting for the state text too avoids reading a row that was added but not yet
        // marked as busy.
        return w.lvPorts->topLevelItemCount() == 1 && w.lvPorts->topLevelItem(0)->text(1) == QStringLiteral("занят");
    }));
    // This pointer is used again after the unlock, which works because the row is updated in place
    // and not replaced.
    QTreeWidgetItem *row = w.lvPorts->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("COM 7"));
    EXPECT_EQ(row->text(2), QStringLiteral("CASH1"));
    EXPECT_EQ(row->text(3), QStringLiteral("4312"));
    EXPECT_EQ(row->text(4), QStringLiteral("shop.exe"));
    w.PageControl->setCurrentWidget(w.tsPorts);
    w.lvPorts->setCurrentItem(row);
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());

    // Look at it: ZELMO_GRAB_DIR=<folder> keeps a picture of each tab.
    if (const QString dir = qEnvironmentVariable("ZELMO_GRAB_DIR"); !dir.isEmpty()) {
        for (QWidget *tab : {w.tsCommon, w.tsPorts, w.tsClients}) {
            w.PageControl->setCurrentWidget(tab);
            w.grab().save(dir + QLatin1Char('/') + tab->objectName() + QStringLiteral(".png"));
        }
        w.PageControl->setCurrentWidget(w.tsPorts);
    }

    // Selecting a client leaves the button alone.
    w.lvClients->setCurrentItem(w.lvClients->topLevelItem(1));
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());
    // The window unlocks the port without asking its holder, client a, which is still connected.
    QTest::mouseClick(w.btnUnlockPort, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return row->text(1) == QStringLiteral("свободен"); }));
    EXPECT_FALSE(w.btnUnlockPort->isEnabled());
    // Shows that the port is really free and not just drawn so: the other client can now lock it.
    EXPECT_EQ(b.CallInt(ob, QStringLiteral("LockPort"), {TWireVariant::I4(7)}), 0);

    // The first client leaves: its row goes, the count drops, rows are not renumbered.
    a.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.lvClients->topLevelItemCount() == 1; }));
    EXPECT_EQ(w.edtClientCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w.lvClients->topLevelItem(0)->text(1), QStringLiteral("CASH2"));
    // The number was given when the client joined, so the remaining row still shows 2 although it
    // is now the first.
    EXPECT_EQ(w.lvClients->topLevelItem(0)->text(0), QStringLiteral("2"));

    // Closing with a client connected asks first; No keeps the program.
    Dialogs::ScopedAnswerer answers;
    answers.PushButton(IDNO);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().caption, QStringLiteral("COM Server Warning"));
    // No is the default, so a stray Enter doesn't cut off connected clients.
    EXPECT_EQ(answers.Last().defaultResult, IDNO);

    b.Close();
    // The port row disappears as well once its last client has gone, even though b still held the
    // lock when it closed.
    ASSERT_TRUE(WaitUntil([&] { return w.lvClients->topLevelItemCount() == 0 && w.lvPorts->topLevelItemCount() == 0; }));
    EXPECT_EQ(w.edtClientCount->text(), QStringLiteral("0"));
}

TEST_F(TrayWindowTest, TurningTcpOffWithClientsAsksAndNoKeepsItOn)
{
    Dialogs::ScopedAnswerer answers;
    TfmMain w;
    const int port = EnableTcp(w);
    TDataBlockClient c;
    c.ConnectTcp(QStringLiteral("127.0.0.1"), port);
    // A bare connection is enough for the question; this client never creates an object.
    ASSERT_TRUE(WaitUntil([&] { return w.Server()->ConnectionCount() == 1; }));

    // Unchecking the box changes nothing until Apply is pressed.
    w.chbTCPEnabled->setChecked(false);
    answers.PushButton(IDNO);
    QTest::mouseClick(w.btnApply, Qt::LeftButton);
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_TRUE(w.Server()->Active());
    EXPECT_TRUE(ServerSettings.TCPEnabled);
    // After No the box still differs from the running server, so Apply stays enabled and the same
    // change can be tried again below.
    EXPECT_TRUE(w.btnApply->isEnabled());

    answers.PushButton(IDYES);
    QTest::mouseClick(w.btnApply, Qt::LeftButton);
    EXPECT_FALSE(w.Server()->Active());
    EXPECT_FALSE(ServerSettings.TCPEnabled);
    // With Yes the server closes the client's connection too, and doesn't only stop accepting new
    // ones.
    EXPECT_TRUE(c.WaitClosed(3000));
    EXPECT_EQ(StoredInt("TCPEnabled"), 0);
}

TEST_F(TrayWindowTest, WindowPassesTheLayoutCheckOnEveryTabAndStaysOnScreen)
{
    TfmMain w;
    for (int tab = 0; tab < w.PageControl->count(); ++tab) {
        SCOPED_TRACE(tab);
        // Each page is made current before the check, so the controls of every tab are examined
        // and not just those of the first.
        w.PageControl->setCurrentIndex(tab);
        EXPECT_EQ(LayoutCheck::PageFindings(&w, QSize(453, 329)), QStringList());
    }
    // A size larger than the screen, followed by hiding and showing, must end in the normal size
    // and position.
    w.resize(5000, 5000);
    w.hide();
    w.show();
    // frameGeometry includes the title bar and borders, so these have to be on the screen too.
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()));
    EXPECT_EQ(w.size(), QSize(453, 329));
}

// The unlock button follows every lock change: of the selected row's port,
// and with no row selected, of the port that changed, which it then unlocks.
TEST_F(TrayWindowTest, UnlockButtonFollowsLockChanges)
{
    TfmMain w;
    w.ShowProperties();
    w.PageControl->setCurrentWidget(w.tsPorts);
    auto rowOf = [&](int com) -> QTreeWidgetItem * {
        // An exact match keeps "COM 7" from finding "COM 70". The result is null while the port
        // has no row yet.
        const auto rows = w.lvPorts->findItems(QStringLiteral("COM %1").arg(com), Qt::MatchExactly);
        return rows.isEmpty() ? nullptr : rows.first();
    };
    // Gives an empty text for a missing row, so a wait for a state simply goes on until the row
    // appears.
    auto stateOf = [&](int com) { return rowOf(com) ? rowOf(com)->text(1) : QString(); };
    const QString busy = QStringLiteral("занят"), free = QStringLiteral("свободен");

    // No row selected: the port whose lock changed.
    TZelmo a, b;
    ASSERT_EQ(a.LockPort(7), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(7) == busy; }));
    EXPECT_TRUE(w.lvPorts->selectedItems().isEmpty());
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());
    ASSERT_EQ(a.UnlockPort(), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(7) == free; }));
    EXPECT_FALSE(w.btnUnlockPort->isEnabled());

    // A selected row: its port, whatever else changes.
    ASSERT_EQ(b.LockPort(8), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(8) == busy; }));
    // Port 7 is free, so selecting it turns the button off although port 8 is locked: a selection
    // outweighs the last change.
    w.lvPorts->setCurrentItem(rowOf(7));
    EXPECT_FALSE(w.btnUnlockPort->isEnabled());
    ASSERT_EQ(a.LockPort(7), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(7) == busy; }));
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());
    ASSERT_EQ(b.UnlockPort(), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(8) == free; }));
    // Port 8 became free, but the selected port 7 is still locked, so the button must not follow
    // port 8.
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());
    ASSERT_EQ(a.UnlockPort(), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(7) == free; }));
    EXPECT_FALSE(w.btnUnlockPort->isEnabled());

    // Enabled with no selection, the button unlocks the port it stands for.
    w.lvPorts->clearSelection();
    ASSERT_EQ(b.LockPort(8), 0);
    ASSERT_TRUE(WaitUntil([&] { return stateOf(8) == busy; }));
    EXPECT_TRUE(w.btnUnlockPort->isEnabled());
    QTest::mouseClick(w.btnUnlockPort, Qt::LeftButton);
    // The click must act on port 8, the last one that changed, even though no row points to it and
    // b never released the lock itself.
    ASSERT_TRUE(WaitUntil([&] { return stateOf(8) == free; }));
    EXPECT_FALSE(w.btnUnlockPort->isEnabled());
    EXPECT_EQ(stateOf(7), free);
}
