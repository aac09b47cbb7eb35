#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;
class TNotifications;

// One marking notification as read from the fiscal storage.
class TNotification
{
public:
    explicit TNotification(TNotifications *AOwner);
    virtual ~TNotification();
    TNotification(const TNotification &) = delete;
    TNotification &operator=(const TNotification &) = delete;

    TNotifications *Owner() const { return FOwner; }
    void SetOwner(TNotifications *AOwner);

    qint32 Number() const { return FNumber; }
    void SetNumber(qint32 value) { FNumber = value; }
    // Reading gives the record form; writing sets the notification's bytes.
    QByteArray Data() const { return GetData(); }
    void SetData(const QByteArray &value) { FData = value; }
    quint16 CRC() const { return GetCRC(); }

    // CRC-16/IBM-3740 over bytes 0-1 and 4 to the end (bytes 2-3 hold it).
    quint16 GetCRC() const;
    // Record form: 201, the length (16-bit LE each), the bytes. A
    // notification longer than the length field can hold is refused.
    QByteArray GetData() const;

private:
    friend class TNotifications;
    qint32 FNumber = 0;
    QByteArray FData;
    TNotifications *FOwner = nullptr;
};

// An ordered list that owns its notifications.
class TNotifications
{
public:
    TNotifications() = default;
    virtual ~TNotifications();
    TNotifications(const TNotifications &) = delete;
    TNotifications &operator=(const TNotifications &) = delete;

    void Clear();
    int Count() const { return int(FList.size()); }
    TNotification *Items(int Index) const { return FList.at(Index); }

private:
    friend class TNotification;
    QList<TNotification *> FList;
};

// The notification archive file "Отчет о реализации маркированного товара":
// a 375-byte header with a CRC-32 of the file, then one record per
// notification.
class TFNNotificationArchive
{
public:
    static constexpr int HeaderSize = 375;
    static constexpr int ChecksumOffset = 371;
    static constexpr quint16 RecordTag = 201;

    // The texts are 8-bit, in the system's ANSI code page.
    TFNNotificationArchive(const QByteArray &AProgName, const QByteArray &ARNM, const QByteArray &AFNSerial,
                           quint32 AFFDVersion);
    virtual ~TFNNotificationArchive() = default;
    TFNNotificationArchive(const TFNNotificationArchive &) = delete;
    TFNNotificationArchive &operator=(const TFNNotificationArchive &) = delete;

    TNotifications &Notifications() { return FNotifications; }
    const TNotifications &Notifications() const { return FNotifications; }

    // Appends the notification, then checks its CRC ("Notification N: Invalid
    // CRC"; it stays in the list). One too long for its record is refused
    // and not added.
    void Add(qint32 ANumber, const QByteArray &AData);
    // Writes the archive file; "Нет ни одного уведомления" when empty.
    void SaveToFile(const QString &AFileName) const;
    // The same bytes into an open device.
    void SaveToStream(QIODevice &AStream) const;

private:
    QByteArray FileImage() const;

    QByteArray FProgName;
    QByteArray FRNM;
    QByteArray FFNSerial;
    qint32 FFFDVersion;
    TNotifications FNotifications;
};
