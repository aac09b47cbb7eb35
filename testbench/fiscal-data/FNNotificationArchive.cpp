/*
 * Collects notifications and writes them as one binary archive, a fixed-size header followed by a
 * tagged record for each. Add creates a TNotification that enters the archive's list by itself,
 * then compares its stored check sum with a computed one. Both save methods refuse an empty list,
 * build the complete image in memory and only then write it. List and notification refer to each
 * other, and SetOwner, Clear and the destructors keep both sides in step.
 */
#include "testbench/fiscal-data/FNNotificationArchive.h"

#include <QFile>
#include <QIODevice>
#include <zlib.h>

#include "platform/Exceptions.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/Crc16.h"
#include "testbench/fiscal-data/FormatTLV.h"

namespace {

// Cut to width bytes, or padded with blanks up to it.
QByteArray Field(const QByteArray &bytes, int width)
{
    // The exact width matters, because the header fields are found by fixed offsets.
    QByteArray field = bytes.left(width);
    if (field.size() < width)
        field.append(width - field.size(), ' ');
    return field;
}

[[noreturn]] void RaiseTooLong(qint32 number, qsizetype size)
{
    throw Exception(QStringLiteral("Notification %1: too long (%2 bytes, at most %3)")
                        .arg(number)
                        .arg(size)
                        .arg(TLVMaxValueLength));
}

} // namespace

// ---- TNotification ----

TNotification::TNotification(TNotifications *AOwner)
{
    SetOwner(AOwner);
}

// Leaves the owner's list, so that no pointer to a deleted notification remains there.
TNotification::~TNotification()
{
    SetOwner(nullptr);
}

// Leaves the old list before joining the end of the new one; nullptr only detaches. Setting the
// same owner again returns early and so keeps the position.
void TNotification::SetOwner(TNotifications *AOwner)
{
    if (AOwner == FOwner)
        return;
    if (FOwner)
        FOwner->FList.removeAt(FOwner->FList.lastIndexOf(this));
    FOwner = AOwner;
    if (FOwner)
        FOwner->FList.append(this);
}

quint16 TNotification::GetCRC() const
{
    return CRCCITT16(FData.left(2) + FData.mid(4), 0x1021, 0xFFFF);
}

// Three bytes of data become a seven-byte record: C9 00, 03 00, then the data.
QByteArray TNotification::GetData() const
{
    if (FData.size() > TLVMaxValueLength)
        RaiseTooLong(FNumber, FData.size());
    return TFormatTLV::Int2ValueTLV(TFNNotificationArchive::RecordTag, 2)
           + TFormatTLV::Int2ValueTLV(FData.size(), 2) + FData;
}

// ---- TNotifications ----

TNotifications::~TNotifications()
{
    Clear();
}

void TNotifications::Clear()
{
    while (!FList.isEmpty()) {
        TNotification *n = FList.takeFirst();
        // With the owner already cleared, the destructor's SetOwner(nullptr) returns at once
        // instead of searching for an entry that has just been removed.
        n->FOwner = nullptr;
        delete n;
    }
}

// ---- TFNNotificationArchive ----

TFNNotificationArchive::TFNNotificationArchive(const QByteArray &AProgName, const QByteArray &ARNM,
                                               const QByteArray &AFNSerial, quint32 AFFDVersion)
    : FProgName(AProgName), FRNM(ARNM), FFNSerial(AFNSerial), FFFDVersion(qint32(AFFDVersion))
{
}

void TFNNotificationArchive::Add(qint32 ANumber, const QByteArray &AData)
{
    if (AData.size() > TLVMaxValueLength)
        RaiseTooLong(ANumber, AData.size());
    // The list owns the object from here on, so the exception below does not leak it.
    auto *notification = new TNotification(&FNotifications);
    notification->SetNumber(ANumber);
    notification->SetData(AData);
    // Shorter than 4 bytes: no stored check sum, BinToInt gives 0.
    const quint16 stored = quint16(BinToInt(AData, 3, 2));
    if (stored != notification->GetCRC())
        throw Exception(QStringLiteral("Notification %1: Invalid CRC").arg(ANumber));
}

// Needs at least one notification, since it reads the first and the last; both callers check this
// beforehand.
QByteArray TFNNotificationArchive::FileImage() const
{
    const int count = FNotifications.Count();
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += FNotifications.Items(i)->GetData(); // refuses an overlong one before anything is written

    QByteArray image;
    image.reserve(HeaderSize + records.size());
    // The widths add up to the offsets: 66 + 256 + 20 + 16 + 1 + 3 * 4 = 371, where the check sum
    // goes, and its 4 bytes complete the 375-byte header.
    image += Field(TextToCp866(QString::fromUtf8("Отчет о реализации маркированного товара")), 66);
    image += Field(TextToCp866(AnsiToText(FProgName).left(256)), 256);
    image += Field(FRNM, 20);
    image += Field(FFNSerial, 16);
    image += char(FFFDVersion & 0xFF);
    // First and last go by position in the list, not by the smallest and largest number.
    image += TFormatTLV::Int2ValueTLV(FNotifications.Items(0)->Number(), 4);
    image += TFormatTLV::Int2ValueTLV(FNotifications.Items(count - 1)->Number(), 4);
    image += TFormatTLV::Int2ValueTLV(quint32(count), 4);
    Q_ASSERT(image.size() == ChecksumOffset);
    image += QByteArray(4, '\0');
    image += records;

    // CRC-32 of the whole file but its own four bytes.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(image.constData()), ChecksumOffset);
    // Passing the previous result in continues the same sum, as if the two parts were adjacent.
    crc = crc32(crc, reinterpret_cast<const Bytef *>(image.constData()) + HeaderSize,
                uInt(image.size() - HeaderSize));
    const QByteArray crcBytes = TFormatTLV::Int2ValueTLV(qint64(crc & 0xFFFFFFFFu), 4);
    image.replace(ChecksumOffset, 4, crcBytes);
    return image;
}

void TFNNotificationArchive::SaveToStream(QIODevice &AStream) const
{
    if (FNotifications.Count() == 0)
        throw Exception(QString::fromUtf8("Нет ни одного уведомления"));
    const QByteArray image = FileImage();
    if (AStream.write(image) != image.size())
        throw Exception(AStream.errorString());
}

void TFNNotificationArchive::SaveToFile(const QString &AFileName) const
{
    if (FNotifications.Count() == 0)
        throw Exception(QString::fromUtf8("Нет ни одного уведомления"));
    // Built before the file is opened, so that a refused notification does not truncate an
    // existing file.
    const QByteArray image = FileImage();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw Exception(AFileName + QStringLiteral(": ") + file.errorString());
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed.
    if (file.write(image) != image.size() || !file.flush())
        throw Exception(AFileName + QStringLiteral(": ") + file.errorString());
    file.close();
}
