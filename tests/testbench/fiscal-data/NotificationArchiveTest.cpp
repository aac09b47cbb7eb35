/*
 * Checks the file that TFNNotificationArchive writes: a header of 375 bytes with fixed-width
 * texts, the first and last number, the count and a CRC-32, then one record for each notification.
 * Add checks the CRC-16 inside a notification and SaveToFile writes the list in order, so the
 * tests build data with Signed, add it, save into a temporary folder and compare bytes. An empty
 * or overlong archive must be refused before a file appears.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include "FiscalDataTestUtils.h"
#include "shared/CodePages.h"
#include "shared/Crc16.h"
#include "testbench/fiscal-data/FNNotificationArchive.h"

using namespace fiscaltest;

namespace {

// A notification whose bytes 2 and 3 hold its check sum, low byte first.
QByteArray Signed(const QByteArray &head, const QByteArray &body)
{
    // The sum covers the bytes before and after itself but not its own two. The head must be two
    // bytes long, or the sum would not land at 2 and 3.
    const quint16 crc = CRCCITT16(head + body, 0x1021, 0xFFFF);
    return head + char(crc & 0xFF) + char(crc >> 8) + body;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

class NotificationArchive : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST(Notification, CheckSumSkipsItsOwnBytes)
{
    TNotifications list;
    // The constructor enters the notification in the list and the destructor takes it out, as the
    // counts below show.
    auto *n = new TNotification(&list);
    // The record is C9 00, then the length (2 + 2 + 6 = 10, so 0A 00), then the notification.
    n->SetData(Signed(Hex("0102"), Hex("0A0B0C0D0E0F")));
    EXPECT_EQ(n->CRC(), CRCCITT16(Hex("0102 0A0B0C0D0E0F"), 0x1021, 0xFFFF));
    EXPECT_EQ(n->Data().left(4), Hex("C900 0A00"));
    EXPECT_EQ(n->Data().mid(4), n->GetData().mid(4));
    EXPECT_EQ(list.Count(), 1);
    delete n;
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(NotificationArchive, AcceptsAGoodCheckSumAndRefusesASwappedOne)
{
    TFNNotificationArchive archive("prog", "1", "2", 4);
    const QByteArray good = Signed(Hex("0102"), Hex("AABBCCDD"));
    archive.Add(6, good);
    EXPECT_EQ(archive.Notifications().Count(), 1);

    QByteArray swapped = good;
    std::swap(swapped[2], swapped[3]);
    // Swapping two equal bytes would change nothing, and the sum would stay good.
    ASSERT_NE(swapped, good);
    EXPECT_EQ(ErrorOf([&] { archive.Add(7, swapped); }), "Notification 7: Invalid CRC");
    // It stays; the caller abandons the archive.
    ASSERT_EQ(archive.Notifications().Count(), 2);
    EXPECT_EQ(archive.Notifications().Items(1)->Number(), 7);
}

TEST_F(NotificationArchive, ShortNotificationIsComparedWithZero)
{
    TFNNotificationArchive archive("p", "r", "s", 4);
    // Find two leading bytes whose check sum is 0 (the map is one to one).
    QByteArray zeroHead;
    // A notification shorter than four bytes has no whole check sum, so 0 is taken for it and
    // compared with the sum of the first two bytes. One of the 65536 pairs gives 0, and with it
    // three bytes pass.
    for (int v = 0; v < 0x10000 && zeroHead.isEmpty(); ++v) {
        const QByteArray head = QByteArray(1, char(v & 0xFF)) + char(v >> 8);
        if (CRCCITT16(head, 0x1021, 0xFFFF) == 0)
            zeroHead = head;
    }
    ASSERT_FALSE(zeroHead.isEmpty());
    archive.Add(1, zeroHead + '\x55');
    EXPECT_EQ(ErrorOf([&] { archive.Add(2, Hex("010203")); }), "Notification 2: Invalid CRC");
    EXPECT_EQ(ErrorOf([&] { archive.Add(3, QByteArray()); }), "Notification 3: Invalid CRC");
}

TEST_F(NotificationArchive, OneNotificationFileByteByByte)
{
    const QByteArray data = Signed(Hex("0102"), Hex("111213141516"));
    ASSERT_EQ(data.size(), 10);
    // 0x104 does not fit the single byte of its field: 04 is written.
    TFNNotificationArchive archive(TextToAnsi(U("Тест")), "0000000001", "9999078900012345", 0x104);
    archive.Add(42, data);
    archive.SaveToFile(Path("one.crpt2"));
    const QByteArray file = ReadFile(Path("one.crpt2"));
    ASSERT_EQ(file.size(), 389);

    QByteArray expected;
    expected += TextToCp866(U("Отчет о реализации маркированного товара")) + QByteArray(26, ' ');
    expected += TextToCp866(U("Тест")) + QByteArray(252, ' ');
    expected += QByteArray("0000000001") + QByteArray(10, ' ');
    expected += QByteArray("9999078900012345");
    expected += char(0x04);
    expected += Le32(42) + Le32(42) + Le32(1);
    ASSERT_EQ(expected.size(), 371);
    // The CRC-32 leaves out its own field: it runs over bytes 0 to 370 and goes on at 375. The
    // four zeros hold the place, and replacing them by four bytes keeps the offsets.
    expected += QByteArray(4, '\0');
    expected += Hex("C900 0A00") + data;
    uLong crc = crc32(0, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(expected.constData()), 371);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(expected.constData()) + 375, uInt(expected.size() - 375));
    expected.replace(371, 4, Le32(quint32(crc)));

    EXPECT_EQ(file.toHex(' '), expected.toHex(' '));
    // Literal bytes of the title: the comparison above uses TextToCp866 on the expected side and,
    // by itself, would not show a wrong table there.
    EXPECT_EQ(file.left(40), Hex("8EE2E7A5E2 20 AE 20 E0A5A0ABA8A7A0E6A8A8 20 ACA0E0AAA8E0AEA2A0ADADAEA3AE 20 E2AEA2A0E0A0"));
}

TEST_F(NotificationArchive, FixedWidthFieldsAreCutOrPadded)
{
    const QByteArray data = Signed(Hex("0000"), QByteArray());
    // Texts that are too long keep their left part: 300 characters become 256 at offset 66, 24
    // become 20 at 322, and 20 become 16 at 342.
    TFNNotificationArchive archive(QByteArray(300, 'P'), "123456789012345678901234", "12345678901234567890", 3);
    archive.Add(1, data);
    archive.SaveToFile(Path("cut.crpt2"));
    const QByteArray file = ReadFile(Path("cut.crpt2"));
    ASSERT_EQ(file.size(), 375 + 4 + 4);
    EXPECT_EQ(file.mid(66, 256), QByteArray(256, 'P'));
    EXPECT_EQ(file.mid(322, 20), "12345678901234567890");
    EXPECT_EQ(file.mid(342, 16), "1234567890123456");
    EXPECT_EQ(file.at(358), char(3));
}

TEST_F(NotificationArchive, SeveralNotificationsInListOrder)
{
    TFNNotificationArchive archive("p", "r", "s", 4);
    const QByteArray a = Signed(Hex("0001"), Hex("AA"));
    const QByteArray b = Signed(Hex("0002"), Hex("BBBB"));
    const QByteArray c = Signed(Hex("0003"), Hex("CCCCCC"));
    archive.Add(10, a);
    archive.Add(11, b);
    archive.Add(-3, c);
    QFile existing(Path("three.crpt2"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(5000, 'x')); // replaced, not overwritten in place
    existing.close();
    archive.SaveToFile(Path("three.crpt2"));
    archive.SaveToFile(Path("three.crpt2")); // may be repeated
    const QByteArray file = ReadFile(Path("three.crpt2"));
    // First and last follow the order of adding, not the size of the numbers: 10 and -3.
    EXPECT_EQ(file.mid(359, 12), Le32(10) + Le32(quint32(-3)) + Le32(3));
    EXPECT_EQ(file.mid(375), Hex("C900 0500") + a + Hex("C900 0600") + b + Hex("C900 0700") + c);
}

TEST_F(NotificationArchive, EmptyArchiveWritesNoFile)
{
    TFNNotificationArchive archive("p", "r", "s", 4);
    EXPECT_EQ(ErrorOf([&] { archive.SaveToFile(Path("none.crpt2")); }), U("Нет ни одного уведомления"));
    EXPECT_FALSE(QFile::exists(Path("none.crpt2")));
}

TEST_F(NotificationArchive, NotificationTooLongForItsRecordIsRefused)
{
    TFNNotificationArchive archive("p", "r", "s", 4);
    // The length field of a record has two bytes. Unlike a notification with a wrong sum, this one
    // does not enter the list.
    EXPECT_EQ(ErrorOf([&] { archive.Add(9, QByteArray(0x10000, 'n')); }),
              "Notification 9: too long (65536 bytes, at most 65535)");
    EXPECT_EQ(archive.Notifications().Count(), 0);

    // Grown after it was added: refused before the file is touched.
    archive.Add(1, Signed(Hex("0000"), QByteArray()));
    // SetData accepts this length, so SaveToFile has to check it again.
    archive.Notifications().Items(0)->SetData(QByteArray(0x10000, 'n'));
    EXPECT_EQ(ErrorOf([&] { archive.SaveToFile(Path("long.crpt2")); }),
              "Notification 1: too long (65536 bytes, at most 65535)");
    EXPECT_FALSE(QFile::exists(Path("long.crpt2")));
}

TEST_F(NotificationArchive, UnwritableFileReportsTheFileSystemError)
{
    TFNNotificationArchive archive("p", "r", "s", 4);
    archive.Add(1, Signed(Hex("0000"), QByteArray()));
    const QString path = Path("missing-folder/a.crpt2");
    const QString error = ErrorOf([&] { archive.SaveToFile(path); });
    // Just the start is compared, since the rest is the system's own message and may differ
    // between machines.
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
}

} // namespace
