// Arbitrary notifications (a length byte, then that many bytes, repeated)
// into an archive: check sums are verified without fault, and the archive
// image keeps its layout and CRC-32.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

#include "platform/Exceptions.h"
#include "testbench/fiscal-data/FNNotificationArchive.h"
#include "testbench/fiscal-data/FormatTLV.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // At most the first 24 bytes become the constructor's three byte arguments, and the
    // notifications start after them. Ten input bytes give 5, 5 and 10 bytes and leave the loop
    // nothing to read.
    const qsizetype split = qMin<qsizetype>(bytes.size(), 24);
    TFNNotificationArchive archive(bytes.left(split / 2), bytes.mid(split / 2, split / 2), bytes.left(split), 4);

    qsizetype p = split;
    qint32 number = 0;
    qsizetype recordBytes = 0;
    while (p < bytes.size()) {
        const int length = quint8(bytes[p]);
        // QByteArray::mid cuts at the end, so a length byte of 200 with 3 bytes left yields 3
        // bytes. That is why notification.size(), not length, is summed below.
        const QByteArray notification = bytes.mid(p + 1, length);
        p += 1 + length;
        try {
            // The number rises even when Add throws, so the count check below expects such a
            // notification to be stored all the same.
            archive.Add(++number, notification);
        } catch (const Exception &) {
        }
        recordBytes += 4 + notification.size();
    }
    Check(archive.Notifications().Count() == number);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        archive.SaveToStream(buffer);
    } catch (const Exception &) {
        Check(number == 0);
        return 0;
    }
    const QByteArray image = buffer.data();
    Check(image.size() == TFNNotificationArchive::HeaderSize + recordBytes);
    Check(TFormatTLV::ValueTLV2Int(image.mid(367, 4)) == number);
    uLong crc = crc32(0, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(image.constData()), 371);
    // The checksum covers bytes 0 to 370 and everything from 375 on. It skips the four bytes at
    // 371, which hold the checksum itself.
    crc = crc32(crc, reinterpret_cast<const Bytef *>(image.constData()) + 375, uInt(image.size() - 375));
    Check(quint32(TFormatTLV::ValueTLV2Int(image.mid(371, 4))) == quint32(crc));
    return 0;
}
