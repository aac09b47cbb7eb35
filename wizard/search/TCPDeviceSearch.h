#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QUdpSocket;
class TTCPSearchItems;

// What a device announces of itself.
struct TAnnouncement
{
    QString Serial;
    QString IP;
    int Port = 0;
};

// Announcements are network input: a datagram over MaxAnnouncementSize
// bytes, a part not found after the text already cut off, an empty serial,
// an address that is no dotted IPv4 address or a port outside 1-65535 give
// nothing. Each byte is one character.
inline constexpr int MaxAnnouncementSize = 512;
std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &Datagram);

class TTCPSearchItem
{
public:
    explicit TTCPSearchItem(TTCPSearchItems *AOwner = nullptr);
    ~TTCPSearchItem();
    TTCPSearchItem(const TTCPSearchItem &) = delete;
    TTCPSearchItem &operator=(const TTCPSearchItem &) = delete;

    void SetOwner(TTCPSearchItems *AOwner);
    TTCPSearchItems *Owner() const { return FOwner; }

    QString Serial;
    QString IP;
    int Port = 0;

private:
    TTCPSearchItems *FOwner = nullptr;
};

// Owns its items.
class TTCPSearchItems
{
public:
    TTCPSearchItems() = default;
    ~TTCPSearchItems();
    TTCPSearchItems(const TTCPSearchItems &) = delete;
    TTCPSearchItems &operator=(const TTCPSearchItems &) = delete;

    TTCPSearchItem *Add();
    // The first item whose serial is ASerial exactly, else none.
    TTCPSearchItem *FindBySerial(const QString &ASerial) const;
    void Clear();
    int Count() const { return int(FList.size()); }
    TTCPSearchItem *Items(int Index) const { return FList.at(Index); }

private:
    friend class TTCPSearchItem;
    QList<TTCPSearchItem *> FList;
};

// Listens for device announcements on UDP (all IPv4 addresses of the
// computer) and lists each serial number once, on the window thread.
class TTCPDeviceSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 16327;
    // At most this many devices are kept.
    static constexpr int MaxItems = 256;

    explicit TTCPDeviceSearch(quint16 Port = DefaultPort, QObject *parent = nullptr);
    ~TTCPDeviceSearch() override;

    using TOnFoundProc = std::function<void(TTCPSearchItem *Item)>;
    void SetOnFound(TOnFoundProc OnFound) { FOnFound = std::move(OnFound); }

    // Binds the port (a port held elsewhere raises the socket's error text);
    // a listener already running starts over.
    void Start();
    // Unbinds and forgets the devices heard.
    void Stop();
    bool Active() const;
    quint16 Port() const { return FPort; }
    // The port bound, once started (the given one, or the system's choice for 0).
    quint16 LocalPort() const;

    TTCPSearchItems &Items() { return FItems; }

private:
    void ReadPending();
    void Announced(const QByteArray &Datagram);

    quint16 FPort;
    QUdpSocket *FServer = nullptr;
    TTCPSearchItems FItems;
    TOnFoundProc FOnFound;
};
