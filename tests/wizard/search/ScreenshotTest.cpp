#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QNetworkProxy>
#include <QUdpSocket>

#include "SearchFixture.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// With SUITE_SCREENSHOTS set to a folder, grabs the main window on the
// search page (searching, then done) and on the TCP page (after a check).
class SearchScreenshotTest : public SearchTest
{
};

TEST_F(SearchScreenshotTest, SearchAndTCPPages)
{
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    Bench::Instance().SetWrongRateSilence(40);
    PlaceAt(3, 57600);
    SetPorts({{QStringLiteral("Эмулятор ККТ (COM1)"), QStringLiteral("KELVO\\EMULATOR")}, UsbPort(3), UsbPort(4)});
    TfmMain w;
    w.show();
    w.ShowPage(1);
    auto *search = qobject_cast<TfmSearchDevice *>(w.PageByClass(&TfmSearchDevice::staticMetaObject));
    ASSERT_TRUE(WaitFor([&] { return search->lvDevices->count() == 1; }));
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath("fmSearchDevice-searching.png")));
    ASSERT_TRUE(WaitFor([&] { return search->lblStatus->text() == QStringLiteral("Поиск завершен"); }));
    search->lvDevices->setCurrentRow(0);
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath("fmSearchDevice-done.png")));

    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7779));
    w.ShowPage(19);
    auto *tcp = qobject_cast<TfmTCPParams *>(w.PageByClass(&TfmTCPParams::staticMetaObject));
    QUdpSocket announcer;
    announcer.setProxy(QNetworkProxy::NoProxy);
    announcer.writeDatagram("SN:0012345678;IP:127.0.0.1; port:7779", QHostAddress::LocalHost, tcp->Search().LocalPort());
    announcer.writeDatagram("SN:0099887766;IP:127.0.0.2; port:7778", QHostAddress::LocalHost, tcp->Search().LocalPort());
    ASSERT_TRUE(WaitFor([&] { return tcp->ListView->topLevelItemCount() == 2; }));
    tcp->ListView->setCurrentItem(tcp->ListView->topLevelItem(0));
    tcp->edtIP->setText(QStringLiteral("127.0.0.1"));
    tcp->edtTCPPort->setText(QStringLiteral("7779"));
    QTest::mouseClick(tcp->btnCheckConnection, Qt::LeftButton);
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath("fmTCPParams.png")));
}

} // namespace
