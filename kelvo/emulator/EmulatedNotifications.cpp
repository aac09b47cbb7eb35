/*
 * Keeps marking notifications in the order they were added and serves the driver's reading of
 * them. Begin sets the reading position to the first one, ReadBlock hands out its blocks and moves
 * on to the next, and Confirm removes one by number and checksum; reading alone removes nothing.
 * The position is a number and an offset rather than a list index, so removing an entry does not
 * shift it. RunNotifications passes the operations to the store and puts the store's counts into
 * the exchange status.
 */
#include "kelvo/emulator/EmulatedNotifications.h"

#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "shared/Crc16.h"

namespace {

enum : int {
    E_FS_NODATA = 8, // nothing (more) to read, no such notification
    E_PARAM = 51,    // the checksum does not match
};

} // namespace

// Bytes 2 and 3 are left out because they hold the checksum itself, so sealed data gives the same
// value it carries.
quint16 EmulatedNotificationStore::Checksum(const QByteArray &data)
{
    return CRCCITT16(data.left(2) + data.mid(4), 0x1021, 0xFFFF);
}

QByteArray EmulatedNotificationStore::Sealed(QByteArray data)
{
    // Padding makes sure bytes 2 and 3 exist before they are written. Data of one byte becomes
    // four, and its zero byte 1 counts in the checksum.
    if (data.size() < 4)
        data.append(QByteArray(4 - data.size(), '\0'));
    const quint16 crc = Checksum(data);
    data[2] = char(crc & 0xFF);
    data[3] = char(crc >> 8);
    return data;
}

int EmulatedNotificationStore::Add(const QByteArray &data, int number)
{
    if (number == 0)
        number = FLastNumber + 1;
    // The highest number is kept, so a lower explicit one does not set the sequence back: after 7
    // and then 3, number 0 gives 8.
    FLastNumber = std::max(FLastNumber, number);
    FWaiting.append({number, data});
    // Stays set when the last notification is confirmed, so the exchange status then reports zero
    // waiting.
    FInUse = true;
    return number;
}

int EmulatedNotificationStore::IndexOf(int number) const
{
    for (int i = 0; i < FWaiting.size(); ++i)
        if (FWaiting[i].number == number)
            return i;
    return -1;
}

std::optional<int> EmulatedNotificationStore::Execute(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::FNBeginReadNotifications: return Begin(state);
    case KelvoOp::FNReadNotificationBlock: return ReadBlock(state);
    case KelvoOp::FNConfirmNotificationRead: return Confirm(state);
    default: return std::nullopt;
    }
}

int EmulatedNotificationStore::Begin(KelvoState &state)
{
    // An empty store gives number 0 and size 0.
    const StoredNotification first = FWaiting.value(0);
    state.NotificationCount = int(FWaiting.size());
    state.NotificationNumber = first.number;
    state.NotificationSize = int(first.data.size());
    // With an empty store this is 0, and a later ReadBlock starts at the first notification added
    // since.
    FReadNumber = first.number;
    FReadOffset = 0;
    return 0;
}

int EmulatedNotificationStore::ReadBlock(KelvoState &state)
{
    // The notification being read, else the next waiting one after it (one
    // confirmed meanwhile is skipped), from its start.
    int index = IndexOf(FReadNumber);
    if (index < 0) {
        FReadOffset = 0;
        for (index = 0; index < FWaiting.size() && FWaiting[index].number < FReadNumber; ++index) {
        }
    }
    // Reached when no waiting notification has the wanted number or a higher one.
    if (index >= FWaiting.size())
        return E_FS_NODATA;
    const StoredNotification &n = FWaiting[index];
    // mid() stops at the end of the data: 600 bytes in blocks of 256 come as 256, 256 and 88.
    const QByteArray block = n.data.mid(FReadOffset, FBlockSize);
    state.NotificationNumber = n.number;
    state.NotificationSize = int(n.data.size());
    state.DataOffset = FReadOffset;
    state.DataBlock = AnsiToText(block);
    FReadOffset += int(block.size());
    // Also true at once for a notification without data, which gives one empty block and lets the
    // reading go on. After the last waiting one the position is its number plus 1, so reading ends
    // until a further one is added.
    if (FReadOffset >= n.data.size()) {
        // Past the last block: the next waiting one follows.
        FReadNumber = index + 1 < FWaiting.size() ? FWaiting[index + 1].number : n.number + 1;
        FReadOffset = 0;
    } else {
        FReadNumber = n.number;
    }
    return 0;
}

int EmulatedNotificationStore::Confirm(KelvoState &state)
{
    // Any waiting notification can be confirmed, not just the first, and it need not have been
    // read.
    const int index = IndexOf(state.NotificationNumber);
    if (index < 0)
        return E_FS_NODATA;
    if (state.CheckSum != Checksum(FWaiting[index].data))
        return E_PARAM; // stays waiting
    FWaiting.removeAt(index);
    return 0;
}

// f runs with FLock held, and std::mutex is not recursive, so f must not call register methods
// that take the lock.
void EmulatedRegister::WithNotifications(const std::function<void(EmulatedNotificationStore &)> &f)
{
    std::lock_guard<std::mutex> lock(FLock);
    f(FNotifications);
}

std::optional<int> EmulatedRegister::RunNotifications(KelvoOp op, KelvoState &state)
{
    if (op == KelvoOp::FNGetKMServerExchangeStatus) {
        // The storage reports its exchange; a filled store gives the counts.
        const std::optional<int> code = RunFiscalStorage(op, state);
        // The comparison is false for nullopt as well as for an error code, so the counts are
        // replaced only after success.
        if (code == 0 && FNotifications.InUse()) {
            const QList<StoredNotification> waiting = FNotifications.Waiting();
            state.MessageCount = int(waiting.size());
            state.MessageNumber = waiting.isEmpty() ? 0 : waiting.first().number;
        }
        return code;
    }
    return FNotifications.Execute(op, state);
}
