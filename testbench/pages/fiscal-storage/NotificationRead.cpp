/*
 * Joins consecutive driver blocks into one notification and hands it out only when it is whole, so
 * Number and Data keep their old values on failure.
 */
#include "testbench/pages/fiscal-storage/NotificationRead.h"

#include "shared/CodePages.h"
#include "shared/Crc16.h"
#include "testbench/frame/untDriver.h"

namespace {

constexpr int NothingToRead = 8;

} // namespace

bool ReadNotification(int &Number, QByteArray &Data)
{
    TDriver &d = Driver();
    QByteArray data;
    int number = 0;
    int size = 0;
    for (;;) {
        const int code = d.FNReadNotificationBlock();
        if (code == NothingToRead)
            return false;
        d.Check(code);
        // The block arrives as text; as bytes its length can be compared with the offset and the
        // size.
        const QByteArray block = TextToAnsi(d.DataBlock);
        const int offset = d.DataOffset;
        if (data.isEmpty()) {
            // The reading must stand at the start of a notification.
            if (offset != 0)
                return false;
            // The first block fixes number and size for the rest. After 200 bytes collected, the
            // next block has to start at offset 200.
            number = d.NotificationNumber;
            size = d.NotificationSize;
        } else if (d.NotificationNumber != number || offset != data.size()) {
            return false;
        }
        // An empty block or one past the size would never reach the end.
        if (block.isEmpty() || qint64(data.size()) + block.size() > size)
            return false;
        data.append(block);
        if (data.size() == size)
            break;
    }
    Number = number;
    Data = data;
    return true;
}

bool ReadNotification(int &Number, QByteArray &Data, int &CRC)
{
    if (!ReadNotification(Number, Data))
        return false;
    CRC = NotificationCRC(Data);
    return true;
}

uint16_t NotificationCRC(const QByteArray &Data)
{
    // Ten bytes give a checksum over eight. With four or fewer, mid is empty and only the first
    // two count.
    return CRCCITT16(Data.left(2) + Data.mid(4), 0x1021, 0xFFFF);
}
