#pragma once

#include <QByteArray>
#include <cstdint>

// Reads the next whole marking notification from Driver(), one block per
// FNReadNotificationBlock. A result other than 0 and 8 goes to
// TDriver::Check (the action ends silently). False on result 8 and when the
// blocks do not make one notification: the first block not at offset 0, an
// empty block, a block of another notification or at an offset other than
// the length collected so far, data past the size. So it ends within the
// size's number of blocks. Blocks read before a failure are consumed.
bool ReadNotification(int &Number, QByteArray &Data);

// The same, with CRC the notification's checksum as its confirmation takes
// it (NotificationCRC); CRC is left alone on failure.
bool ReadNotification(int &Number, QByteArray &Data, int &CRC);

// CRC-16 (0x1021, from 0xFFFF) of bytes 0 and 1 followed by bytes 4 onwards:
// bytes 2 and 3 hold the checksum itself.
uint16_t NotificationCRC(const QByteArray &Data);
