#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

#include "kelvo/KelvoState.h"

// One marking notification the storage holds until the operator's
// confirmation: its bytes as the storage hands them out (bytes 2 and 3 its
// checksum, little-endian).
struct StoredNotification
{
    int number = 0;
    QByteArray data;
};

// The fiscal storage's marking notifications: tests fill it; the driver
// reads them block by block and confirms each by number and checksum. It
// keeps no lock: the register calls it with its own lock held.
class EmulatedNotificationStore
{
public:
    // The checksum a confirmation must give: CRC-16 (0x1021, from 0xFFFF) of
    // bytes 0 and 1 followed by bytes 4 onwards.
    static quint16 Checksum(const QByteArray &data);
    // data with bytes 2 and 3 set to its checksum (padded to 4 bytes first).
    static QByteArray Sealed(QByteArray data);

    // A waiting notification; number 0 takes the one after the last added.
    // Returns its number.
    int Add(const QByteArray &data, int number = 0);
    // The largest block FNReadNotificationBlock hands out (default 256).
    void SetBlockSize(int size) { FBlockSize = size > 0 ? size : 1; }
    // The notifications not confirmed yet, oldest first.
    QList<StoredNotification> Waiting() const { return FWaiting; }
    // Once filled, the store's counts are the ones the exchange status reports.
    bool InUse() const { return FInUse; }

    // FNBeginReadNotifications, FNReadNotificationBlock and
    // FNConfirmNotificationRead; nullopt for other ops.
    std::optional<int> Execute(KelvoOp op, KelvoState &state);

private:
    int Begin(KelvoState &state);
    int ReadBlock(KelvoState &state);
    int Confirm(KelvoState &state);
    int IndexOf(int number) const;

    QList<StoredNotification> FWaiting;
    int FBlockSize = 256;
    bool FInUse = false;
    int FLastNumber = 0;
    // The reading position: the notification being read and the offset of
    // its next block.
    int FReadNumber = 0;
    int FReadOffset = 0;
};
