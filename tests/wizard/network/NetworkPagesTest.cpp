/*
 * Tests the wizard's network pages against two devices: the emulated register from NetworkTest,
 * and a scripted one whose call log shows which tables a page wrote and in what order. Settings
 * pages are built directly and driven through PageShow and Next, with results read from widgets,
 * the controller and the recorded message boxes. The check pages run their task in the background,
 * so those tests wait on texts and button states with QTest::qWaitFor, which also keeps the event
 * loop turning. Several of them hold back the DHCP lease to keep a check running for as long as
 * they need.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "NetworkFixture.h"
#include "kelvo/Kelvo.h"
#include "support/ErrorOf.h"
#include "support/kelvo/ScriptedDevice.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/network/fmuWiFiParams.h"
#include "wizard/pages/fmuFinalMessage.h"

namespace {

using NetworkPagesTest = NetworkTest;

// The message a page's Next refuses with, "" when it goes on.
QString Refusal(TParamPage &page)
{
    return ErrorOf([&] { page.Next(); }, QString());
}

// The shared instance on a scripted device; its table writes as
// "table/field=value".
class ScriptedNetworkTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        // The base set-up has already created the shared instance, so it is freed and created
        // again once the factory below is in place.
        NetworkTest::SetUp();
        FreeDriver();
        // Answers the field type query: true for text, false for integers, with 0 as the result.
        // Writes() asks the same IsText which value to log, so the type given to the driver and
        // the value compared agree.
        Device->OnCall(KelvoOp::GetFieldStruct, [](KelvoState &s) {
            s.FieldType = IsText(s);
            return 0;
        });
        // Every instance the factory makes shares this one Device, so the test can still read the
        // log after the page has disconnected.
        SetDriverFactory([this] { return std::make_unique<TKelvo>(Device); });
        CreateDriver();
    }
    // Text fields: the Wi-Fi name and password, the Wi-Fi addresses.
    static bool IsText(const KelvoState &s)
    {
        // In table 22 only fields from 2 up are text. Field 1 is the DHCP switch and stays an
        // integer, so it is logged as "22/1=0" or "22/1=1".
        return (s.TableNumber == 21 && (s.FieldNumber == 7 || s.FieldNumber == 8)) || (s.TableNumber == 22 && s.FieldNumber > 1);
    }
    QStringList Writes() const
    {
        // Keeps call order and repeated writes, so comparing with a list also fails on a swapped,
        // doubled or additional write. The log runs from the last ClearLog, or from the start of
        // the test. The row is not part of the text.
        QStringList writes;
        for (const ScriptedCall &c : Device->Calls())
            if (c.op == KelvoOp::WriteTable)
                writes << QStringLiteral("%1/%2=%3")
                              .arg(c.state.TableNumber)
                              .arg(c.state.FieldNumber)
                              .arg(IsText(c.state) ? c.state.ValueOfFieldString : QString::number(c.state.ValueOfFieldInteger));
        return writes;
    }
    // Fills what the three settings pages have in common. The DHCP box and the DNS edit are left
    // to the caller, since the RNDIS page has no such box.
    static void SetStatic(TNetParamsPage &page)
    {
        page.ipStatic->setText(QStringLiteral("192.168.1.50"));
        page.ipMask->setText(QStringLiteral("255.255.255.0"));
        page.ipGateway->setText(QStringLiteral("192.168.1.1"));
        page.edtTCPPort->setText(QStringLiteral("7790"));
    }

    // Google Test builds a new fixture object for each test, so each one starts with its own
    // device and log.
    std::shared_ptr<ScriptedDevice> Device = std::make_shared<ScriptedDevice>();
};

const QStringList StaticOctets = {"16/3=192", "16/4=168", "16/5=1",   "16/6=50",  "16/7=192",  "16/8=168",
                                  "16/9=1",   "16/10=1",  "16/11=255", "16/12=255", "16/13=255", "16/14=0"};

} // namespace

TEST_F(NetworkPagesTest, SettingsPagesShowTheRegistersTables)
{
    Register()->SetTableValue(16, 1, 15, 8);
    Register()->SetTableValue(16, 1, 18, 4);
    TfmEthernetParams ethernet;
    ethernet.PageShow();
    EXPECT_FALSE(ethernet.chkDHCP->isChecked());
    EXPECT_EQ(ethernet.ipStatic->text(), QStringLiteral("192.168.137.111"));
    EXPECT_EQ(ethernet.ipGateway->text(), QStringLiteral("192.168.137.1"));
    EXPECT_EQ(ethernet.ipMask->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(ethernet.ipDNS->text(), QStringLiteral("8.0.0.4"));
    EXPECT_TRUE(ethernet.ipDNS->isReadOnly());
    EXPECT_EQ(ethernet.edtTCPPort->text(), QStringLiteral("7778"));
    EXPECT_TRUE(ethernet.ipStatic->isEnabled());
    EXPECT_TRUE(ethernet.lbl1->isEnabled());

    // On DHCP the box is checked and the four edits and labels are off.
    Register()->SetTableValue(16, 1, 1, 0);
    // The same page object is shown again: PageShow has to read the tables anew and not keep what
    // the first showing found.
    ethernet.PageShow();
    EXPECT_TRUE(ethernet.chkDHCP->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{ethernet.ipStatic, ethernet.ipMask, ethernet.ipGateway, ethernet.ipDNS,
                                                       ethernet.lbl1, ethernet.lbl2, ethernet.lbl3, ethernet.lbl4})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Clearing the box by hand enables the edits at once, with no further PageShow and nothing
    // written to the register.
    ethernet.chkDHCP->click();
    EXPECT_TRUE(ethernet.ipMask->isEnabled());
    EXPECT_TRUE(ethernet.lbl2->isEnabled());

    TfmRNDISParams rndis;
    rndis.PageShow();
    // This page has no DHCP box, so chkDHCP is null and code shared by the settings pages must
    // test it. The register is still on DHCP here (16/1 is 0), yet the address edit stays enabled.
    EXPECT_EQ(rndis.chkDHCP, nullptr);
    EXPECT_EQ(rndis.ipStatic->text(), QStringLiteral("192.168.137.111"));
    EXPECT_TRUE(rndis.ipStatic->isEnabled());

    Register()->SetTableValue(21, 1, 7, QStringLiteral("Склад"));
    Register()->SetTableValue(21, 1, 8, QStringLiteral("секрет"));
    // For Wi-Fi the switch is 22/1, apart from Ethernet's 16/1: 1 means fixed addresses, so the
    // box below is unchecked although 16/1 still says DHCP.
    Register()->SetTableValue(22, 1, 1, 1);
    TfmWiFiParams wifi;
    wifi.PageShow();
    EXPECT_EQ(wifi.edtWiFiSSID->text(), QStringLiteral("Склад"));
    EXPECT_EQ(wifi.edtWiFiPass->text(), QStringLiteral("секрет"));
    EXPECT_EQ(wifi.edtWiFiPass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(wifi.chkDHCP->isChecked());
    EXPECT_EQ(wifi.ipStatic->text(), QStringLiteral("192.168.0.100"));
    // The Wi-Fi address is loaded but not shown. Its DNS edit can be changed, while the one on the
    // Ethernet page is read-only.
    EXPECT_TRUE(wifi.ipStatic->isHidden());
    EXPECT_EQ(wifi.ipMask->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(wifi.ipGateway->text(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(wifi.ipDNS->text(), QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(wifi.ipDNS->isReadOnly());
    EXPECT_EQ(wifi.edtTCPPort->text(), QStringLiteral("7778"));
}

TEST_F(NetworkPagesTest, NetTypeChoosesTheSettingsPage)
{
    TfmSelectNetType page;
    page.PageShow();
    EXPECT_EQ(page.listBox->currentRow(), 0);
    // In list order: row 0 is Ethernet, 1 Wi-Fi, 2 RNDIS. The row number itself is stored as
    // NetType, so reordering the list changes its meaning for the other pages.
    const TParamPageClass next[] = {&TfmEthernetParams::staticMetaObject, &TfmWiFiParams::staticMetaObject,
                                    &TfmRNDISParams::staticMetaObject};
    for (int i = 0; i < 3; ++i) {
        page.listBox->setCurrentRow(i);
        page.Next();
        EXPECT_EQ(Controller().NetType, i);
        EXPECT_EQ(Controller().IsRNDIS, i == 2);
        EXPECT_EQ(Controller().NextPageClass, next[i]);
    }
}

TEST_F(ScriptedNetworkTest, EthernetWithDhcpWritesOnlyTheChannel)
{
    TfmEthernetParams page;
    page.chkDHCP->setChecked(true);
    page.edtTCPPort->setText(QStringLiteral("7790"));
    // Refusal() is what presses Next, so this line performs the writing as well as checking that
    // no error came. The log is empty of table writes until then.
    EXPECT_EQ(Refusal(page), QString());
    // With DHCP on, 16/1 becomes 0 and no address octets follow. 21/4 takes the port. Among the
    // three network types, 21/6 is 1 for Wi-Fi alone and 21/9 is 1 for RNDIS alone.
    EXPECT_EQ(Writes(), QStringList({"21/3=1", "21/6=0", "16/1=0", "21/4=7790", "21/9=0"}));
    EXPECT_TRUE(Controller().DHCP);
    EXPECT_EQ(Controller().NextPageClass, &TfmCheckEthernet::staticMetaObject);
    // The page must let go of the connection after its last write, before the user is asked to
    // restart the device.
    EXPECT_EQ(Device->Operations().last(), QStringLiteral("Disconnect"));
    EXPECT_EQ(Answers.Last().text,
              QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

TEST_F(ScriptedNetworkTest, StaticAddressesGoIntoTheirOctets)
{
    TfmEthernetParams ethernet;
    ethernet.chkDHCP->setChecked(false);
    SetStatic(ethernet);
    ethernet.ipDNS->setText(QStringLiteral("8.8.8.8"));
    EXPECT_EQ(Refusal(ethernet), QString());
    EXPECT_EQ(Writes(), QStringList({"21/3=1", "21/6=0", "16/1=1"}) + StaticOctets + QStringList({"21/4=7790", "21/9=0"}));
    EXPECT_FALSE(Controller().DHCP);
    // The address and port also go to the controller, beside the register's tables.
    EXPECT_EQ(Controller().IP, QStringLiteral("192.168.1.50"));
    EXPECT_EQ(Controller().TCPPort, 7790);

    // Without this the RNDIS list would begin with the Ethernet writes.
    Device->ClearLog();
    TfmRNDISParams rndis;
    SetStatic(rndis);
    EXPECT_EQ(Refusal(rndis), QString());
    // RNDIS fills the same octets of table 16 as Ethernet. Its list differs from the one above in
    // the last entry only, 21/9=1.
    EXPECT_EQ(Writes(), QStringList({"21/3=1", "21/6=0", "16/1=1"}) + StaticOctets + QStringList({"21/4=7790", "21/9=1"}));
    EXPECT_EQ(Controller().NextPageClass, &TfmCheckRNDIS::staticMetaObject);
    EXPECT_EQ(Answers.Last().text,
              QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

TEST_F(ScriptedNetworkTest, WiFiWritesInOrder)
{
    TfmWiFiParams page;
    page.edtWiFiSSID->setText(QStringLiteral("Склад"));
    page.edtWiFiPass->setText(QStringLiteral("секрет"));
    page.chkDHCP->setChecked(false);
    SetStatic(page);
    page.ipDNS->setText(QStringLiteral("8.8.8.8"));
    EXPECT_EQ(Refusal(page), QString());
    // Wi-Fi addresses go into table 22 as whole strings, one field each, DNS included. The closing
    // pair is also the other way round from Ethernet: 21/9 comes before the port in 21/4.
    EXPECT_EQ(Writes(), QStringList({"21/3=1", "21/6=1", "21/7=Склад", "21/8=секрет", "22/1=1", "22/2=192.168.1.50",
                                     "22/3=255.255.255.0", "22/4=192.168.1.1", "22/5=8.8.8.8", "21/9=0", "21/4=7790"}));
    EXPECT_EQ(Controller().NextPageClass, &TfmOFDExchangeState::staticMetaObject);
    EXPECT_EQ(Answers.Last().text, QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));

    // A second Next on the same page: with DHCP checked, 22/1=0 is written and the four address
    // fields are skipped, though their edits still hold text.
    Device->ClearLog();
    page.chkDHCP->setChecked(true);
    EXPECT_EQ(Refusal(page), QString());
    EXPECT_EQ(Writes(), QStringList({"21/3=1", "21/6=1", "21/7=Склад", "21/8=секрет", "22/1=0", "21/9=0", "21/4=7790"}));
}

TEST_F(ScriptedNetworkTest, BadPortOrAddressWritesNothing)
{
    struct Case
    {
        const char *name;
        const char *port;
        const char *ip;
        const char *mask;
        QString refusal;
    };
    // Each case spoils one field and keeps the others valid, so the message must come from that
    // field. Text that is no number fails in the conversion, with its own wording; 0 and 65536
    // convert but lie just outside the port range 1 to 65535.
    const Case cases[] = {
        {"port no number", "77a", "192.168.1.50", "255.255.255.0", QStringLiteral("'77a' is not a valid integer value")},
        {"empty port", "", "192.168.1.50", "255.255.255.0", QStringLiteral("'' is not a valid integer value")},
        {"port 0", "0", "192.168.1.50", "255.255.255.0", QStringLiteral("Некорректное значение в поле \"Порт\"")},
        {"port 65536", "65536", "192.168.1.50", "255.255.255.0", QStringLiteral("Некорректное значение в поле \"Порт\"")},
        {"three octets", "7790", "192.168.1", "255.255.255.0", QStringLiteral("Некорректное значение в поле \"IP адрес\"")},
        {"empty mask", "7790", "192.168.1.50", "", QStringLiteral("Некорректное значение в поле \"Маска\"")},
    };
    TfmEthernetParams ethernet;
    TfmRNDISParams rndis;
    TfmWiFiParams wifi;
    for (const Case &c : cases) {
        // The three page objects serve all the cases, so every field is set again each time; a bad
        // value left over from the previous case would otherwise cause the refusal.
        for (TNetParamsPage *page : std::initializer_list<TNetParamsPage *>{&ethernet, &rndis, &wifi}) {
            SCOPED_TRACE(std::string(c.name) + " on " + page->objectName().toStdString());
            Device->ClearLog();
            // Fixed addresses are needed for the address checks to apply. The RNDIS page has no
            // box to clear.
            if (page->chkDHCP)
                page->chkDHCP->setChecked(false);
            page->edtTCPPort->setText(QString::fromUtf8(c.port));
            page->ipStatic->setText(QString::fromUtf8(c.ip));
            page->ipMask->setText(QString::fromUtf8(c.mask));
            page->ipGateway->setText(QStringLiteral("192.168.1.1"));
            page->ipDNS->setText(QStringLiteral("8.8.8.8"));
            const QString refusal = Refusal(*page);
            // The Wi-Fi page's address is hidden and carried back unchecked.
            if (page == &wifi && QByteArray(c.name) == "three octets")
                EXPECT_EQ(refusal, QString());
            else {
                EXPECT_EQ(refusal, c.refusal);
                // All the checks must come before the first write. A bad mask, the last field
                // checked here, would otherwise leave the register with part of its settings
                // changed.
                EXPECT_EQ(Writes(), QStringList());
            }
        }
    }
}

TEST_F(NetworkPagesTest, ExchangeStateTexts)
{
    TfmOFDExchangeState page;
    // The count decides the text: 3 unsent documents give the number and a hint to check the
    // connection, 0 gives the success text after a refresh.
    Register()->SetMessageCount(3);
    page.PageShow();
    EXPECT_EQ(page.lblInfo->text(),
              QStringLiteral("Кол-во неотправленных документов в ОФД: 3\r\nПроверьте настройки соединения с Интернет"));
    EXPECT_TRUE(page.lblSerialEntered->isHidden());
    Register()->SetMessageCount(0);
    page.btnRefresh->click();
    EXPECT_EQ(page.lblInfo->text(), QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
    // A failing query shows the error and keeps the text.
    Register()->SetMessageCount(5);
    // The count is now 5, but the next query fails with code 2. Text still speaking of success
    // therefore proves that the label was left alone, not merely that the count was unchanged.
    Register()->FailNext(KelvoOp::FNGetInfoExchangeStatus, 2);
    page.btnRefresh->click();
    EXPECT_EQ(page.lblInfo->text(), QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
    ASSERT_GT(Answers.Count(), 0);
    // Only the code at the start is compared; the description after the comma is left open.
    EXPECT_TRUE(Answers.Last().text.startsWith(QStringLiteral("Ошибка 2, "))) << Answers.Last().text.toStdString();
    // A failed query does not hold the user here: Next still leads to the final page.
    page.Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmFinalMessage::staticMetaObject);
}

namespace {

// The check pages in the main window.
class CheckPageTest : public NetworkTest
{
protected:
    void TearDown() override
    {
        // The window and its pages go first, while the driver, the controller and the timing they
        // may use are still as the test set them.
        Window.reset();
        NetworkTest::TearDown();
    }
    // Opens the page as the wizard would, in a visible window, with CurrentPage set before the
    // switch. The result is null when the class is not a TfmCheckLAN, hence the ASSERT_TRUE in
    // callers.
    TfmCheckLAN *Show(TParamPageClass cls)
    {
        Window = std::make_unique<TfmMain>();
        Window->show();
        const int index = Window->Pages().PageIndexByClass(cls);
        Controller().CurrentPage = Window->Pages().GetItem(index);
        Window->ShowPage(index);
        return qobject_cast<TfmCheckLAN *>(Window->Pages().GetItem(index));
    }
    // "< Назад", "Далее >", home and the driver settings.
    QList<bool> Navigation() const
    {
        return {Window->btnPrev->isEnabled(), Window->btnNext->isEnabled(), Window->btnHome->isEnabled(),
                Window->btnMenu->isEnabled()};
    }
    bool WaitForEnd(TfmCheckLAN *page)
    {
        // Start enabled and Stop disabled together mark the end of a check, whether it succeeded,
        // failed or was stopped. Callers tell these apart by the status text. Ten seconds is an
        // upper bound, not a delay.
        return QTest::qWaitFor([&] { return page->btnStart->isEnabled() && !page->btnStop->isEnabled(); }, 10000);
    }

    // Held by pointer so that a test can destroy the window in the middle of a check.
    std::unique_ptr<TfmMain> Window;
};

const QList<bool> Locked = {false, false, false, false};
const QList<bool> Free = {true, true, true, true};

} // namespace

TEST_F(CheckPageTest, LockedDuringTheCheckAndFreeAfterSuccess)
{
    // The task's own limit replaces the fixture's 2000 ms, so the wait does not run out while the
    // test looks at it. Polling every 1 ms makes it notice the lease quickly.
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    // With -1 the lease does not arrive by itself: the task stays in its waiting state until the
    // test supplies an address.
    UseDhcp(-1, {10, 0, 0, 5});
    TfmCheckLAN *page = Show(&TfmCheckEthernet::staticMetaObject);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblStatus->text(), QStringLiteral("Проверка соединения..."));
    // The first showing: the lock holds once the switch is complete.
    QApplication::processEvents();
    EXPECT_EQ(Navigation(), Locked);
    EXPECT_FALSE(page->btnStart->isEnabled());
    EXPECT_TRUE(page->btnStop->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
    EXPECT_EQ(Navigation(), Locked);
    EXPECT_FALSE(page->btnStart->isEnabled());

    // The lease arrives: success, and everything is free again.
    Register()->SetDhcpLease(0, {10, 0, 0, 5});
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ(page->lblStatus->text(), QStringLiteral("Связь успешно установлена: 10.0.0.5:7778\r\nНажмите \"Далее\""));
    EXPECT_EQ(Navigation(), Free);
    page->Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmOFDExchangeState::staticMetaObject);
}

TEST_F(CheckPageTest, StoppedAndFailedChecksFreeTheWizard)
{
    // As above, the check has to be still waiting when Stop is pressed; a lease or a timeout would
    // end it with another text.
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    UseDhcp(-1, {10, 0, 0, 5});
    TfmCheckLAN *page = Show(&TfmCheckRNDIS::staticMetaObject);
    ASSERT_TRUE(page);
    EXPECT_EQ(Window->pnlTop->text(), QStringLiteral("Проверка связи по RNDIS"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
    QTest::mouseClick(page->btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ(page->lblStatus->text(), QStringLiteral("Операция отменена"));
    EXPECT_EQ(Navigation(), Free);

    // "Повторить" on a register without its cable: the failure is the text.
    Register()->SetTableValue(16, 1, 1, 1);
    Register()->SetNetworkCable(false);
    QTest::mouseClick(page->btnStart, Qt::LeftButton);
    // Read straight after the click, before any events are processed: pressing Start locks the
    // navigation at once.
    EXPECT_EQ(Navigation(), Locked);
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_TRUE(page->lblStatus->text().startsWith(QStringLiteral("Ошибка подключения к : 192.168.137.111:7778, ")));
    EXPECT_EQ(Navigation(), Free);
}

TEST_F(CheckPageTest, ClosedWhileTheCheckRuns)
{
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    UseDhcp(-1, {10, 0, 0, 5});
    TfmCheckLAN *page = Show(&TfmCheckEthernet::staticMetaObject);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
    // Nothing is asserted from here on. The test passes if closing and destroying the window ends
    // the waiting task without a crash or a hang, and if events still queued do no harm when
    // processed afterwards.
    Window->close();
    Window.reset();
    QApplication::processEvents();
}

TEST_F(NetworkPagesTest, PageDestroyedWhileTheCheckRuns)
{
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    UseDhcp(-1, {10, 0, 0, 5});
    auto page = std::make_unique<TfmCheckEthernet>();
    page->show();
    page->PageShow();
    // There is no main window here, so the test watches the task's own state and not the label.
    // The page is then destroyed with the lease still pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Task().State().Text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
    page.reset();
    QApplication::processEvents();
}
