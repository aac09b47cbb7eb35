/*
 * Collects device announcements that arrive as UDP datagrams. Start binds the socket; readyRead
 * then leads to ReadPending, which hands each datagram of allowed size to Announced, and that
 * parses it, drops known serial numbers, stores an item and calls the found callback. An item and
 * its list refer to each other, and SetOwner is the one place that changes both sides. Stop
 * deletes the items, so pointers given to the callback must not be used after it.
 */
#include "wizard/search/TCPDeviceSearch.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QUdpSocket>

#include <algorithm>

#include "platform/Exceptions.h"

namespace {

// The text of S after Key (plus the one separator character), up to its
// first ";" when it has one; nullopt when Key is not in S.
std::optional<QString> PartAfter(const QString &S, const QString &Key, int Skip)
{
    // Skip counts from the start of Key: 3 passes a two-letter key and its separator.
    const qsizetype pos = S.indexOf(Key);
    if (pos < 0)
        return std::nullopt;
    QString part = S.mid(pos + Skip);
    const qsizetype end = part.indexOf(QLatin1Char(';'));
    if (end >= 0)
        part.truncate(end);
    return part;
}

bool IsDottedIPv4(const QString &text)
{
    // Three digits at most per part keep toInt from overflowing; the loop then refuses values such
    // as 256.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

} // namespace

std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &Datagram)
{
    if (Datagram.size() > MaxAnnouncementSize)
        return std::nullopt;
    QString s = QString::fromLatin1(Datagram);
    const QString sn = QStringLiteral("SN"), ip = QStringLiteral("IP"), port = QStringLiteral("port");
    if (!s.contains(sn) || !s.contains(ip) || !s.contains(port))
        return std::nullopt;

    TAnnouncement result;
    const auto serial = PartAfter(s, sn, 3);
    if (!serial)
        return std::nullopt;
    result.Serial = *serial;
    // Without a ";" indexOf gives -1, so nothing is removed.
    s.remove(0, s.indexOf(QLatin1Char(';')) + 1);

    // Each later part is looked for only in the text left after the cuts.
    const auto address = PartAfter(s, ip, 3);
    if (!address)
        return std::nullopt;
    result.IP = *address;
    const qsizetype semicolon = s.indexOf(QLatin1Char(';'));
    // Drops the ";" and the one character after it, normally a space.
    s.remove(0, semicolon < 0 ? 1 : semicolon + 2);

    const qsizetype pos = s.indexOf(port);
    if (pos < 0)
        return std::nullopt;
    const QString portText = s.mid(pos + 5).trimmed();
    // Digits only, so a sign or any text after the number refuses the datagram. Five digits still
    // allow 99999, which the range check below catches.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(portText).hasMatch())
        return std::nullopt;
    result.Port = portText.toInt();

    if (result.Serial.isEmpty() || !IsDottedIPv4(result.IP) || result.Port < 1 || result.Port > 65535)
        return std::nullopt;
    return result;
}

TTCPSearchItem::TTCPSearchItem(TTCPSearchItems *AOwner)
{
    SetOwner(AOwner);
}

TTCPSearchItem::~TTCPSearchItem()
{
    SetOwner(nullptr);
}

void TTCPSearchItem::SetOwner(TTCPSearchItems *AOwner)
{
    // Without this an item given its present owner again would be moved to the end of the list.
    if (AOwner == FOwner)
        return;
    if (FOwner)
        FOwner->FList.removeOne(this);
    FOwner = AOwner;
    if (FOwner)
        FOwner->FList.append(this);
}

TTCPSearchItems::~TTCPSearchItems()
{
    Clear();
}

TTCPSearchItem *TTCPSearchItems::Add()
{
    return new TTCPSearchItem(this);
}

TTCPSearchItem *TTCPSearchItems::FindBySerial(const QString &ASerial) const
{
    for (TTCPSearchItem *item : FList)
        if (item->Serial == ASerial)
            return item;
    return nullptr;
}

void TTCPSearchItems::Clear()
{
    // Deleting an item takes it out of FList through its destructor, so the loop must fetch the
    // first one afresh each time instead of iterating.
    while (!FList.isEmpty())
        delete FList.first();
}

TTCPDeviceSearch::TTCPDeviceSearch(quint16 Port, QObject *parent) : QObject(parent), FPort(Port)
{
    FServer = new QUdpSocket(this);
    // Announcements come from the local network, never through a proxy.
    FServer->setProxy(QNetworkProxy::NoProxy);
    connect(FServer, &QUdpSocket::readyRead, this, &TTCPDeviceSearch::ReadPending);
}

TTCPDeviceSearch::~TTCPDeviceSearch()
{
    FServer->close();
    FItems.Clear();
}

void TTCPDeviceSearch::Start()
{
    if (Active())
        Stop();
    // Not shared: a port another program holds fails here, visibly.
    if (!FServer->bind(QHostAddress::AnyIPv4, FPort, QAbstractSocket::DontShareAddress)) {
        // The text is taken before close, which resets the socket's error.
        const QString error = FServer->errorString();
        FServer->close();
        throw Exception(error);
    }
}

void TTCPDeviceSearch::Stop()
{
    FServer->close();
    FItems.Clear();
}

bool TTCPDeviceSearch::Active() const
{
    return FServer->state() == QAbstractSocket::BoundState;
}

quint16 TTCPDeviceSearch::LocalPort() const
{
    return FServer->localPort();
}

void TTCPDeviceSearch::ReadPending()
{
    while (FServer->hasPendingDatagrams()) {
        const qint64 size = FServer->pendingDatagramSize();
        // One byte more than allowed is enough to tell an oversized datagram.
        QByteArray data(int(std::clamp<qint64>(size, 0, MaxAnnouncementSize + 1)), Qt::Uninitialized);
        const qint64 read = FServer->readDatagram(data.data(), data.size());
        if (read < 0)
            continue;
        // Tests the announced size, because the read itself returns at most 513 bytes. The
        // datagram has been consumed by then, so the loop moves on.
        if (size > MaxAnnouncementSize)
            continue;
        data.truncate(int(read));
        Announced(data);
    }
}

void TTCPDeviceSearch::Announced(const QByteArray &Datagram)
{
    const auto announcement = ParseAnnouncement(Datagram);
    if (!announcement)
        return;
    // The first announcement of a serial number stands; a later one with another address changes
    // nothing until Stop clears the list.
    if (FItems.FindBySerial(announcement->Serial))
        return;
    if (FItems.Count() >= MaxItems)
        return;
    TTCPSearchItem *item = FItems.Add();
    item->Serial = announcement->Serial;
    item->IP = announcement->IP;
    item->Port = announcement->Port;
    // Called last, when the item is in the list and its fields are filled.
    if (FOnFound)
        FOnFound(item);
}
