/*
 * Follows an announcement from raw datagram to checked connection: the parser alone, the item
 * list, the UDP listener on loopback, and the page that turns a listed row into an address to
 * connect to. Listeners normally bind port 0, so senders ask for LocalPort after the start.
 * Datagrams are handled while events are processed, so the tests wait before they look at results.
 */
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QNetworkProxy>
#include <QUdpSocket>

#include "SearchFixture.h"
#include "platform/Exceptions.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/search/TCPDeviceSearch.h"

namespace {

// The three parts are cut off one after another at the semicolons, and each marker is looked for
// only in its own part. Text before a marker is ignored and one separator after it is skipped:
// "hello SN=42" gives 42 and "Xport= 80 " gives 80. In "portless" the marker is found, but what
// follows is no number, so the datagram is dropped.
TEST(Announcements, ParsedOrDropped)
{
    const struct
    {
        const char *datagram;
        const char *serial; // nullptr: dropped
        const char *ip;
        int port;
    } cases[] = {
        {"SN:0001;IP:10.0.0.5; port:7778", "0001", "10.0.0.5", 7778},
        {"hello SN=42;IP=192.168.1.2;Xport= 80 ", "42", "192.168.1.2", 80},
        {"SN:0001;IP:10.0.0.5;", nullptr, nullptr, 0},          // no "port"
        {"SN:0001;IP:10.0.0.5; port:x", nullptr, nullptr, 0},   // port no number
        {"SN:1;IP:10.0.0.5; port:0", nullptr, nullptr, 0},      // outside 1-65535
        {"SN:1;IP:10.0.0.5; port:65536", nullptr, nullptr, 0},
        {"SN:1;IP:10.0.0.5; port:-5", nullptr, nullptr, 0},
        {"SN:;IP:10.0.0.5; port:7778", nullptr, nullptr, 0},    // empty serial
        {"SN:1;IP:host.lan; port:7778", nullptr, nullptr, 0},   // no dotted address
        {"SN:1;IP:10.0.0.256; port:7778", nullptr, nullptr, 0},
        {"SN:1;IP:10.0.0; port:7778", nullptr, nullptr, 0},
        // "IP" and "port" only in the part already cut off.
        {"IP port SN:1;x;y", nullptr, nullptr, 0},
        {"SN:1;IP:10.0.0.5;portless", nullptr, nullptr, 0},
    };
    for (const auto &c : cases) {
        const auto a = ParseAnnouncement(QByteArray(c.datagram));
        if (!c.serial) {
            EXPECT_FALSE(a.has_value()) << c.datagram;
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.datagram;
        EXPECT_EQ(a->Serial, QString::fromLatin1(c.serial));
        EXPECT_EQ(a->IP, QString::fromLatin1(c.ip));
        EXPECT_EQ(a->Port, c.port);
    }
}

// The bytes C0 and FF are not valid UTF-8, yet each must become the character of the same code, so
// serial numbers are read as Latin-1.
TEST(Announcements, EachByteIsOneCharacterAndSizeIsBounded)
{
    const auto a = ParseAnnouncement(QByteArray("SN:\xC0\xFF;IP:10.0.0.5; port:1"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Serial, QString(QChar(0xC0)) + QChar(0xFF));

    QByteArray big("SN:1;IP:10.0.0.5; port:1");
    // The padding goes behind the port, where spaces do not change the value, so that only the
    // size decides. Exactly MaxAnnouncementSize bytes pass, and one more is refused.
    big.append(QByteArray(MaxAnnouncementSize - big.size(), ' '));
    EXPECT_TRUE(ParseAnnouncement(big).has_value());
    big.append(' ');
    EXPECT_FALSE(ParseAnnouncement(big).has_value());
}

// Changing the owner takes the item out of the old list and puts it into the new one. Setting the
// same owner again must not add it twice, and deleting an item removes it from its list. The
// lookup by serial is case-sensitive.
TEST(Announcements, ItemsBelongToOneListAtATime)
{
    TTCPSearchItems a, b;
    TTCPSearchItem *item = a.Add();
    item->Serial = QStringLiteral("Ab");
    EXPECT_EQ(a.FindBySerial(QStringLiteral("Ab")), item);
    EXPECT_EQ(a.FindBySerial(QStringLiteral("ab")), nullptr);
    item->SetOwner(&b);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(b.Count(), 1);
    item->SetOwner(&b);
    EXPECT_EQ(b.Count(), 1);
    delete item;
    EXPECT_EQ(b.Count(), 0);
}

// Sends datagrams to a listener on loopback.
class Announcer
{
public:
    // Keeps a proxy set for the application from applying to loopback datagrams.
    Announcer() { FSocket.setProxy(QNetworkProxy::NoProxy); }
    void Send(quint16 port, const QByteArray &data)
    {
        // Checks that the whole datagram was handed over, not that it arrived. A failed ASSERT
        // leaves only this function, and the calling test runs on.
        ASSERT_EQ(FSocket.writeDatagram(data, QHostAddress::LocalHost, port), data.size());
    }

private:
    QUdpSocket FSocket;
};

TEST_F(SearchTest, ListenerListsEachSerialOnceUntilStopped)
{
    TTCPDeviceSearch search(0);
    QList<QString> found;
    search.SetOnFound([&](TTCPSearchItem *item) { found.append(item->Serial + QLatin1Char('@') + item->IP); });
    search.Start();
    ASSERT_TRUE(search.Active());
    Announcer announcer;
    announcer.Send(search.LocalPort(), "SN:0001;IP:10.0.0.5; port:7778");
    announcer.Send(search.LocalPort(), "SN:0001;IP:10.0.0.6; port:7778");
    announcer.Send(search.LocalPort(), "not an announcement");
    announcer.Send(search.LocalPort(), "SN:0002;IP:10.0.0.7; port:7779");
    ASSERT_TRUE(WaitFor([&] { return found.size() >= 2; }));
    // Anything after the last one would have arrived by now: datagrams keep order on loopback.
    EXPECT_EQ(found, (QList<QString>{QStringLiteral("0001@10.0.0.5"), QStringLiteral("0002@10.0.0.7")}));
    EXPECT_EQ(search.Items().Count(), 2);

    search.Stop();
    EXPECT_FALSE(search.Active());
    EXPECT_EQ(search.Items().Count(), 0);
    search.Start();
    // The port is asked for again, since binding port 0 anew may give a different one.
    announcer.Send(search.LocalPort(), "SN:0001;IP:10.0.0.6; port:7778");
    ASSERT_TRUE(WaitFor([&] { return found.size() == 3; }));
    EXPECT_EQ(found.last(), QStringLiteral("0001@10.0.0.6"));
}

// Sends MaxItems + 11 different serials. Those beyond the limit must not reach the callback
// either, so the number of calls has to equal the number of items kept.
TEST_F(SearchTest, ListenerKeepsAtMostItsLimit)
{
    TTCPDeviceSearch search(0);
    int found = 0;
    search.SetOnFound([&](TTCPSearchItem *) { ++found; });
    search.Start();
    Announcer announcer;
    for (int i = 0; i < TTCPDeviceSearch::MaxItems + 10; ++i)
        announcer.Send(search.LocalPort(), QStringLiteral("SN:%1;IP:10.0.0.5; port:1").arg(i).toLatin1());
    announcer.Send(search.LocalPort(), "SN:last;IP:10.0.0.5; port:1");
    // Loopback may drop datagrams under load; wait until the queue is drained.
    WaitFor([&] { return found >= TTCPDeviceSearch::MaxItems; }, 5000);
    // Gives datagrams beyond the limit time to be handled; without it, a listener that exceeds the
    // limit could pass unnoticed.
    QTest::qWait(50);
    EXPECT_LE(search.Items().Count(), TTCPDeviceSearch::MaxItems);
    EXPECT_EQ(found, search.Items().Count());
}

// A refused key leaves the text as it was and typing goes on, so ".1" still lands after the
// refused 0, and the final "x" is dropped.
TEST(IpAddressEditTest, TypingKeepsOctetsInRange)
{
    IpAddressEdit edit;
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("192.168.300.1x"));
    // "3" "0" then a second "0" would make 300: refused.
    EXPECT_EQ(edit.text(), QStringLiteral("192.168.30.1"));
    ASSERT_TRUE(edit.Octets().has_value());
    EXPECT_EQ(*edit.Octets(), (std::array<int, 4>{192, 168, 30, 1}));
    // Text set from code may be incomplete; Octets then has no value.
    edit.setText(QStringLiteral("10.0"));
    EXPECT_FALSE(edit.Octets().has_value());
    edit.SetOctets({127, 0, 0, 1});
    EXPECT_EQ(edit.text(), QStringLiteral("127.0.0.1"));
}

class TCPPageTest : public SearchTest
{
protected:
    // PageShow fills the edits from the shared driver and starts the listener, so driver values
    // and the announcement port must be set before this call.
    void Show()
    {
        Page = std::make_unique<TfmTCPParams>();
        Page->resize(700, 380);
        Page->show();
        Page->PageShow();
    }
    void Check() { QTest::mouseClick(Page->btnCheckConnection, Qt::LeftButton); }

    std::unique_ptr<TfmTCPParams> Page;
};

TEST_F(TCPPageTest, AnnouncedDeviceFillsTheEditsAndTheCheckConnects)
{
    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7790));
    CreateDriver();
    Driver().ComputerName = QStringLiteral("10.1.1.1");
    Driver().TCPPort = 7000;
    Show();
    EXPECT_EQ(Page->edtIP->text(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(Page->edtTCPPort->text(), QStringLiteral("7000"));
    EXPECT_FALSE(Page->gifProgress->isHidden());
    EXPECT_EQ(Page->btnCheckConnection->text(), QStringLiteral("Проверить связь c ККТ"));

    Announcer announcer;
    announcer.Send(Page->Search().LocalPort(), "SN:0012345678;IP:127.0.0.1; port:7790");
    announcer.Send(Page->Search().LocalPort(), "SN:0012345678;IP:127.0.0.2; port:7790");
    ASSERT_TRUE(WaitFor([&] { return Page->ListView->topLevelItemCount() == 1; }));
    QTreeWidgetItem *row = Page->ListView->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("0012345678"));
    EXPECT_EQ(row->text(1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row->text(2), QStringLiteral("7790"));

    // The row keeps its own copy: forgetting the devices heard does not touch it.
    Page->Search().Items().Clear();
    QTest::mouseClick(Page->ListView->viewport(), Qt::LeftButton, {},
                      Page->ListView->visualItemRect(row).center());
    EXPECT_EQ(Page->edtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Page->edtTCPPort->text(), QStringLiteral("7790"));

    // The check is done within the click, so its results can be read without a wait.
    Check();
    EXPECT_EQ(Page->lblInfo->text(),
              QStringLiteral("Найдено устройство ККТ-Эмулятор, Зав. номер: 0012345678\r\nДля продолжения нажмите \"Далее\""));
    EXPECT_EQ(Controller().KKTName, QStringLiteral("ККТ-Эмулятор"));
    EXPECT_EQ(Controller().KKTSN, QStringLiteral("0012345678"));
    EXPECT_EQ(int(Driver().ConnectionType), 6);
    EXPECT_EQ(QString(Driver().ComputerName), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(bool(Driver().UseIPAddress));
    EXPECT_EQ(int(Driver().TCPConnectionTimeout), 2000);
    // The check keeps the settings but not the connection.
    EXPECT_FALSE(bool(Driver().Connected));

    Page->Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
    EXPECT_FALSE(Page->Search().Active());
}

// Failures reach the user in two ways: no connection shows only in the label, while a port that is
// no number and an error code from the device open a dialog.
TEST_F(TCPPageTest, FailedChecksAndABadPort)
{
    Show();
    Page->edtIP->setText(QStringLiteral("127.0.0.1"));
    Page->edtTCPPort->setText(QStringLiteral("7791"));
    Check();
    EXPECT_EQ(Page->lblInfo->text(), QStringLiteral("Нет связи с устройством"));
    EXPECT_TRUE(Answers.Texts().isEmpty());

    Page->edtTCPPort->clear();
    Check();
    EXPECT_EQ(Answers.Last().text, QStringLiteral("'' is not a valid integer value"));
    // Only digits can be typed.
    QTest::keyClicks(Page->edtTCPPort, QStringLiteral("7a8"));
    EXPECT_EQ(Page->edtTCPPort->text(), QStringLiteral("78"));

    // Placed at port 78 because that is what is left in the edit after typing "7a8".
    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 78))->FailNext(KelvoOp::ReadSerialNumber, 115);
    Check();
    EXPECT_EQ(Answers.Last().text, QStringLiteral("Ошибка 115, Команда не поддерживается в данном режиме"));
}

// A listener that cannot bind makes PageShow throw, but the page must stay usable for an address
// typed by hand.
TEST_F(TCPPageTest, HeldAnnouncementPortFailsTheShowButTypingStillChecks)
{
    QUdpSocket holder;
    holder.setProxy(QNetworkProxy::NoProxy);
    // DontShareAddress claims the port for this socket alone, so that the page's own bind fails.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    TfmTCPParams::SetAnnouncementPort(holder.localPort());
    Bench::Instance().Place(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7792));
    // Built without Show so that the try block covers PageShow alone.
    Page = std::make_unique<TfmTCPParams>();
    Page->show();
    try {
        Page->PageShow();
        ADD_FAILURE() << "bound a port held elsewhere";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(Page->Search().Active());
    Page->edtIP->clear();
    QTest::keyClicks(Page->edtIP, QStringLiteral("127.0.0.1"));
    Page->edtTCPPort->setText(QStringLiteral("7792"));
    Check();
    EXPECT_TRUE(Page->lblInfo->text().startsWith(QStringLiteral("Найдено устройство ККТ-Эмулятор")));
}

} // namespace
