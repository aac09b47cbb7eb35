/*
 * Checks how ReadNotification joins blocks into one notification, and how the emulated store hands
 * them out and takes confirmations. Most tests script the block answers one by one, so that
 * misfitting blocks can be fed in and the reads counted. The last test uses the emulated register
 * and goes through the full order: begin, read, confirm with the checksum, then the next
 * notification.
 */
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "shared/Crc16.h"
#include "testbench/pages/fiscal-storage/NotificationRead.h"

namespace {

// One answer of FNReadNotificationBlock.
struct Block
{
    int number;
    int offset;
    // Size of the whole notification, given again with each block; it is not the length of bytes.
    int size;
    QByteArray bytes;
    // Returned as the call's result after the fields above are filled, so a failing answer can
    // still carry data.
    int code = 0;
};

// Fixture for scripted readings. Script() has to run before Reads(), which looks at the device it
// installs.
class NotificationReadTest : public FiscalPageTest
{
protected:
    // The device answers the blocks in turn, then 8; it never answers more
    // than Limit calls, so a reading that would not end shows in the count.
    void Script(const QList<Block> &blocks)
    {
        device = UseScriptedDevice();
        // The position is held through a shared pointer because the lambda is not mutable and may
        // be copied; copies then advance the same counter.
        auto next = std::make_shared<int>(0);
        device->OnCall(KelvoOp::FNReadNotificationBlock, [blocks, next](KelvoState &s) {
            const int i = (*next)++;
            if (i >= blocks.size() || i >= Limit)
                return 8;
            const Block &b = blocks[i];
            s.NotificationNumber = b.number;
            s.DataOffset = b.offset;
            s.NotificationSize = b.size;
            s.DataBlock = AnsiToText(b.bytes);
            return b.code;
        });
    }

    int Reads() const { return device->CallCount(KelvoOp::FNReadNotificationBlock); }

    static constexpr int Limit = 50;
    std::shared_ptr<ScriptedDevice> device;
};

// A notification whose bytes 2 and 3 hold its checksum, little-endian.
QByteArray Intact()
{
    QByteArray n = QByteArray::fromHex("0102000041424344454647c8c9ff98");
    // The checksum covers bytes 0 and 1 and those from 4 on, 13 of the 15, leaving out the two
    // bytes it is stored in.
    const quint16 crc = CRCCITT16(n.left(2) + n.mid(4), 0x1021, 0xFFFF);
    n[2] = char(crc & 0xFF);
    n[3] = char(crc >> 8);
    return n;
}

TEST_F(NotificationReadTest, ThreeBlocksMakeOneNotificationWithItsChecksum)
{
    const QByteArray n = Intact();
    // 15 bytes as 5 + 5 + 5 at offsets 0, 5 and 10. The test wants exactly three reads, so reading
    // must stop once the size is reached and not wait for an answer of 8.
    Script({{7, 0, int(n.size()), n.mid(0, 5)}, {7, 5, int(n.size()), n.mid(5, 5)}, {7, 10, int(n.size()), n.mid(10)}});
    int number = 0;
    QByteArray data;
    int crc = 0;
    ASSERT_TRUE(ReadNotification(number, data, crc));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(data, n); // bytes above 127 and 0x98 intact
    // The casts matter where char is signed: a byte above 127 would otherwise turn negative and
    // spoil the combined value.
    EXPECT_EQ(crc, uchar(n[2]) | uchar(n[3]) << 8);
    EXPECT_EQ(Reads(), 3);
}

TEST_F(NotificationReadTest, UnfitBlocksFailWithinTheSizesNumberOfReads)
{
    const QByteArray n = Intact();
    const int size = int(n.size());
    struct Case
    {
        const char *name;
        QList<Block> blocks;
        int maxReads;
    };
    // maxReads is the number of the read at which the misfit shows. In the overlong row the blocks
    // add up to 10 + 8 = 18 bytes against a size of 15; in the last row offset 4 arrives when 5
    // bytes are already held.
    const QList<Case> cases = {
        {"first block not at the start", {{7, 5, size, n.mid(5)}}, 1},
        {"nothing to read", {}, 1},
        {"empty block", {{7, 0, size, n.left(5)}, {7, 5, size, {}}, {7, 5, size, {}}}, 2},
        {"size 0", {{7, 0, 0, n.left(5)}, {7, 5, 0, n.mid(5)}}, 1},
        {"block past the size", {{7, 0, size, n.left(10)}, {7, 10, size, n.mid(10) + "xyz"}}, 2},
        {"block of the next notification", {{7, 0, size, n.left(5)}, {8, 0, size, n.left(5)}}, 2},
        {"offset not the length so far", {{7, 0, size, n.left(5)}, {7, 4, size, n.mid(4, 5)}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.blocks);
        int number = -1;
        // Marker values: a failed reading must leave its three outputs as they were, so a partly
        // joined notification never reaches the caller.
        QByteArray data = "kept";
        int crc = -1;
        EXPECT_FALSE(ReadNotification(number, data, crc));
        EXPECT_LE(Reads(), c.maxReads);
        EXPECT_EQ(number, -1);
        EXPECT_EQ(data, "kept");
        EXPECT_EQ(crc, -1);
    }
}

TEST_F(NotificationReadTest, OtherResultsEndTheActionSilently)
{
    // Result 3 is neither success nor the 8 that ends a reading with false, so it has to come out
    // as EAbort.
    Script({{7, 0, 10, "abc", 3}});
    int number = 0;
    QByteArray data;
    EXPECT_THROW(ReadNotification(number, data), EAbort);
}

TEST_F(NotificationReadTest, StoreHandsOutBlocksAndTakesConfirmationsInStepWithTheExchangeStatus)
{
    // The pattern repeats after 256 bytes, not after the block size of 250, so swapped or repeated
    // blocks would show. The second block, for example, starts with 214 and not 0.
    QByteArray first(600, '\0');
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i * 7);
    first = EmulatedNotificationStore::Sealed(first);
    const QByteArray second = EmulatedNotificationStore::Sealed("\x05\x06..second");
    Register()->WithNotifications([&](EmulatedNotificationStore &s) {
        s.SetBlockSize(250);
        // The first number is given; the second notification gets the next one, 42, by itself.
        EXPECT_EQ(s.Add(first, 41), 41);
        EXPECT_EQ(s.Add(second), 42);
    });
    TDriver &d = Driver();
    ASSERT_EQ(d.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(d.MessageCount, 2);
    EXPECT_EQ(d.MessageNumber, 41);

    // One begin call serves both notifications: the second is read further down without another.
    ASSERT_EQ(d.FNBeginReadNotifications(), 0);
    EXPECT_EQ(d.NotificationCount, 2);
    EXPECT_EQ(d.NotificationNumber, 41);
    EXPECT_EQ(d.NotificationSize, 600);
    int number = 0;
    QByteArray data;
    int crc = 0;
    ASSERT_TRUE(ReadNotification(number, data, crc));
    EXPECT_EQ(number, 41);
    EXPECT_EQ(data, first);
    // 600 bytes in blocks of 250 start at 0, 250 and 500.
    EXPECT_EQ(d.DataOffset, 500); // the third block

    // A wrong checksum is refused and the notification stays first.
    d.NotificationNumber = 41;
    // The mask keeps the value within 16 bits: 0xFFFF + 1 becomes 0, which is still wrong.
    d.CheckSum = (crc + 1) & 0xFFFF;
    EXPECT_NE(d.FNConfirmNotificationRead(), 0);
    ASSERT_EQ(d.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(d.MessageCount, 2);
    EXPECT_EQ(d.MessageNumber, 41);

    d.NotificationNumber = 41;
    d.CheckSum = crc;
    ASSERT_EQ(d.FNConfirmNotificationRead(), 0);
    ASSERT_EQ(d.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(d.MessageCount, 1);
    EXPECT_EQ(d.MessageNumber, 42);

    // The reading goes on with the next one, then nothing is left.
    ASSERT_TRUE(ReadNotification(number, data, crc));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(data, second);
    // Notification 42 has been read to its end but not confirmed. Another read gives 8, and the
    // confirmation must still be accepted after that.
    EXPECT_EQ(d.FNReadNotificationBlock(), 8);
    d.NotificationNumber = 42;
    d.CheckSum = crc;
    ASSERT_EQ(d.FNConfirmNotificationRead(), 0);
    // Beginning with an empty store succeeds and reports a count of 0; it is not an error.
    ASSERT_EQ(d.FNBeginReadNotifications(), 0);
    EXPECT_EQ(d.NotificationCount, 0);
    EXPECT_EQ(d.FNReadNotificationBlock(), 8);
}

} // namespace
