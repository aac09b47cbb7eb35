/*
 * Drives the main window through the serial search page and the TCP page on the emulated bench and
 * hands each reached state to SaveAndCheckPage. Waits come before the saves that depend on found
 * devices or announcements, since those show up only while events are processed.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QNetworkProxy>
#include <QUdpSocket>

#include "SearchFixture.h"
#include "support/wizard/PageScreenshot.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// The search page (searching, then done) and the TCP page (after a check)
// pass the layout check; with SUITE_SCREENSHOTS set they are also saved.
class SearchScreenshotTest : public SearchTest
{
};

TEST_F(SearchScreenshotTest, SearchAndTCPPages)
{
    // 57600 is the sixth rate tried, so COM3 sits through five silences first, which keeps the
    // search running when the first device is listed.
    Bench::Instance().SetWrongRateSilence(40);
    PlaceAt(3, 57600);
    SetPorts({{QStringLiteral("Эмулятор ККТ (COM1)"), QStringLiteral("KELVO\\EMULATOR")}, UsbPort(3), UsbPort(4)});
    TfmMain w;
    w.show();
    w.ShowPage(1);
    auto *search = qobject_cast<TfmSearchDevice *>(w.PageByClass(&TfmSearchDevice::staticMetaObject));
    ASSERT_TRUE(WaitFor([&] { return search->lvDevices->count() == 1; }));
    SaveAndCheckPage(w, search, QStringLiteral("-searching"));
    ASSERT_TRUE(WaitFor([&] { return search->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
    search->lvDevices->setCurrentRow(0);
    SaveAndCheckPage(w, search, QStringLiteral("-done"));

    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7779));
    w.ShowPage(19);
    auto *tcp = qobject_cast<TfmTCPParams *>(w.PageByClass(&TfmTCPParams::staticMetaObject));
    QUdpSocket announcer;
    announcer.setProxy(QNetworkProxy::NoProxy);
    // The fixture asks for announcement port 0, so the real port is known only once the shown page
    // listens.
    announcer.writeDatagram("SN:0012345678;IP:127.0.0.1; port:7779", QHostAddress::LocalHost, tcp->Search().LocalPort());
    announcer.writeDatagram("SN:0099887766;IP:127.0.0.2; port:7778", QHostAddress::LocalHost, tcp->Search().LocalPort());
    ASSERT_TRUE(WaitFor([&] { return tcp->ListView->topLevelItemCount() == 2; }));
    tcp->ListView->setCurrentItem(tcp->ListView->topLevelItem(0));
    // Set by hand so that the check reaches the bench device on 7779 whichever announcement became
    // row 0.
    tcp->edtIP->setText(QStringLiteral("127.0.0.1"));
    tcp->edtTCPPort->setText(QStringLiteral("7779"));
    QTest::mouseClick(tcp->btnCheckConnection, Qt::LeftButton);
    SaveAndCheckPage(w, tcp);
}

} // namespace
