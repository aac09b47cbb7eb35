/*
 * Walks the operator-link task through the main window by its Next and Back buttons, from the
 * first page to the final one, once for each network type and once more for Ethernet on DHCP. The
 * page index is asserted after each step, so these tests fix the order of pages as well as their
 * effects. Settings entered on a page reach the emulated register, and the check page must then
 * find it at the new address.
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
#include "support/wizard/WizardWalk.h"
#include "kelvo/Kelvo.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/network/fmuWiFiParams.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// The operator-link task from the first page, on the emulated register at COM1.
class NetworkWalkTest : public NetworkTest, public TWizardWalk
{
protected:
    void SetUp() override
    {
        // NetworkTest creates the shared instance; the walk starts without one. The timing comes
        // last because the base set-up puts 2000 ms there, and a walk is given 5000.
        NetworkTest::SetUp();
        FreeDriver();
        SetUpWalk();
        TCheckLANWorkTask::SetDhcpWaitTiming(5000, 1);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the walk is taken down first, and the base then restores the
        // task's timing.
        TearDownWalk();
        NetworkTest::TearDown();
    }

    // Page 0 to the network type, through the search and the operator page.
    void ToNetType()
    {
        // An ASSERT in a helper leaves only that helper; the calling test runs on. Each helper
        // therefore asserts its own starting or ending index, so a lost walk is reported where it
        // went wrong.
        Open();
        ToTask(5);
        ASSERT_EQ(Index(), 5);
        auto *ofd = PageOf<TfmOFDParams>();
        ofd->edtOFDServer->setText(QStringLiteral("k-server.ofd.example"));
        ofd->edtOFDPort->setText(QStringLiteral("7790"));
        ofd->edtOFDName->setText(QStringLiteral("ОФД"));
        ofd->edtOFDUrl->setText(QStringLiteral("www.ofd.example"));
        ofd->edtINNOFD->setText(QStringLiteral("7704211201"));
        ofd->edtServerKM->setText(QStringLiteral("km.example"));
        ofd->edtPortKM->setText(QStringLiteral("8080"));
        ofd->edtSenderEmail->setText(QStringLiteral("ofd@b.example"));
        ClickNext();
        ASSERT_EQ(Index(), 11);
        EXPECT_EQ(Window->pnlTop->text(), QStringLiteral("Выберите тип подключения к ОФД"));
    }
    // Rows and page indexes do not run in parallel: row 0 leads to 12, row 1 (Wi-Fi) to 14 and row
    // 2 (RNDIS) to 13.
    void ChooseNetType(int Row, int SettingsIndex)
    {
        PageOf<TfmSelectNetType>()->listBox->setCurrentRow(Row);
        ClickNext();
        ASSERT_EQ(Index(), SettingsIndex);
    }
    // On the check page: locked while it runs, its outcome, then free.
    void PassCheck(TfmCheckLAN *page, const QString &address, int port)
    {
        // Lets the page switch complete so that the lock is in place. Otherwise Next could still
        // be enabled from before the check, and the wait would end at once.
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->btnNext->isEnabled(); }, 10000));
        EXPECT_TRUE(Window->btnPrev->isEnabled());
        EXPECT_TRUE(Window->btnMenu->isEnabled());
        EXPECT_EQ(page->lblStatus->text(),
                  QStringLiteral("Связь успешно установлена: %1:%2\r\nНажмите \"Далее\"").arg(address).arg(port));
    }
    // The exchange state, then "Завершение".
    void ToTheEnd()
    {
        // Expects a register with no unsent documents; any other count would give a different
        // text.
        ASSERT_EQ(Index(), 16);
        EXPECT_EQ(PageOf<TfmOFDExchangeState>()->lblInfo->text(),
                  QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
        ClickNext();
        ASSERT_EQ(Index(), 17);
        EXPECT_EQ(Window->pnlTop->text(), QStringLiteral("Завершение"));
    }
    // Empty when no box has appeared, so Last() is not asked of an empty list.
    QString LastBox() const { return Answers.Count() ? Answers.Last().text : QString(); }
};

} // namespace

TEST_F(NetworkWalkTest, EthernetStaticAndBack)
{
    ToNetType();
    ChooseNetType(0, 12);
    auto *ethernet = PageOf<TfmEthernetParams>();
    EXPECT_FALSE(ethernet->chkDHCP->isChecked());
    EXPECT_EQ(ethernet->ipStatic->text(), QStringLiteral("192.168.137.111"));
    ethernet->ipStatic->setText(QStringLiteral("192.168.1.50"));
    ethernet->ipMask->setText(QStringLiteral("255.255.255.0"));
    ethernet->ipGateway->setText(QStringLiteral("192.168.1.1"));
    ethernet->edtTCPPort->setText(QStringLiteral("7790"));
    ClickNext();
    EXPECT_EQ(LastBox(), QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
    ASSERT_EQ(Index(), 20);
    // The register now answers at its new address, and no longer at the old one.
    EXPECT_EQ(Bench::Instance().At(BenchConnection::Tcp(QStringLiteral("192.168.1.50"), 7790)), Register());
    EXPECT_EQ(Bench::Instance().At(BenchConnection::Tcp(QStringLiteral("192.168.137.111"), 7778)), nullptr);
    PassCheck(PageOf<TfmCheckEthernet>(), QStringLiteral("192.168.1.50"), 7790);
    ClickNext();
    ToTheEnd();

    // Back the same way; the check runs again on the way.
    ClickPrev();
    ASSERT_EQ(Index(), 16);
    ClickPrev();
    ASSERT_EQ(Index(), 20);
    PassCheck(PageOf<TfmCheckEthernet>(), QStringLiteral("192.168.1.50"), 7790);
    for (int expected : {12, 11, 5, 2, 0}) {
        ClickPrev();
        ASSERT_EQ(Index(), expected);
    }
    EXPECT_FALSE(Window->btnPrev->isEnabled());
}

TEST_F(NetworkWalkTest, EthernetOnDhcp)
{
    Register()->SetDhcpLease(3, {10, 0, 0, 7});
    ToNetType();
    ChooseNetType(0, 12);
    auto *ethernet = PageOf<TfmEthernetParams>();
    ethernet->chkDHCP->click();
    EXPECT_FALSE(ethernet->ipStatic->isEnabled());
    ClickNext();
    ASSERT_EQ(Index(), 20);
    EXPECT_TRUE(Controller().DHCP);
    EXPECT_EQ(Register()->TableValue(16, 1, 1).toInt(), 0);
    // The address comes from the lease, the port from the page, where it was left at 7778.
    PassCheck(PageOf<TfmCheckEthernet>(), QStringLiteral("10.0.0.7"), 7778);
    ClickNext();
    ToTheEnd();
    // Next on the final page returns to the start.
    ClickNext();
    EXPECT_EQ(Index(), 0);
}

TEST_F(NetworkWalkTest, Rndis)
{
    ToNetType();
    ChooseNetType(2, 13);
    EXPECT_TRUE(Controller().IsRNDIS);
    auto *rndis = PageOf<TfmRNDISParams>();
    // Only the address is changed; the mask, gateway and port stay as the page loaded them.
    rndis->ipStatic->setText(QStringLiteral("192.168.7.1"));
    ClickNext();
    ASSERT_EQ(Index(), 15);
    EXPECT_EQ(Window->pnlTop->text(), QStringLiteral("Проверка связи по RNDIS"));
    EXPECT_EQ(Register()->TableValue(21, 1, 9).toInt(), 1);
    PassCheck(PageOf<TfmCheckRNDIS>(), QStringLiteral("192.168.7.1"), 7778);
    ClickNext();
    ToTheEnd();
    ClickNext();
    EXPECT_EQ(Index(), 0);
}

TEST_F(NetworkWalkTest, WiFiLeadsToTheExchangeState)
{
    Register()->SetMessageCount(0);
    ToNetType();
    ChooseNetType(1, 14);
    auto *wifi = PageOf<TfmWiFiParams>();
    wifi->edtWiFiSSID->setText(QStringLiteral("Склад"));
    wifi->edtWiFiPass->setText(QStringLiteral("секрет"));
    // Wi-Fi has no check page: Next goes from 14 straight to the exchange state at 16, so
    // PassCheck is not called.
    ClickNext();
    EXPECT_EQ(LastBox(), QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
    EXPECT_EQ(Register()->TableValue(21, 1, 7).toString(), QStringLiteral("Склад"));
    EXPECT_EQ(Register()->TableValue(21, 1, 6).toInt(), 1);
    ToTheEnd();
    ClickNext();
    EXPECT_EQ(Index(), 0);
}
