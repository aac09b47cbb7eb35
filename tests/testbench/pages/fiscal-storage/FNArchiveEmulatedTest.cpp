// The archive page on the emulated register: the archive read and the
// notification export.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "kelvo/emulator/EmulatedReceipt.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "shared/VersionInfo.h"
#include "support/kelvo/FilledStorage.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"

namespace {

// Builds one record: the tag and the length as 16-bit little-endian numbers, then the value. For
// tag 1162, which is 0x048A, and six bytes of value the header is 8A 04 06 00. The value has to be
// shorter than 65536 bytes for its length to fit.
QByteArray Tlv(int tag, const QByteArray &value)
{
    QByteArray b(4, '\0');
    qToLittleEndian(uint16_t(tag), b.data());
    qToLittleEndian(uint16_t(value.size()), b.data() + 2);
    return b + value;
}

class FNArchiveEmulatedTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test meets the page
        // pointer while it is still null.
        ASSERT_TRUE(dir.isValid());
        page = std::make_unique<TfmFNArchive>();
        page->resize(720, 600);
        page->show();
    }

    // Six documents, then a receipt whose item carries a marking code.
    void FillWithMarkingReceipt()
    {
        // The documents take the numbers 1 to 6, which makes the receipt added next number 7. The
        // tests count on that.
        FillStorage(*Register(), Driver(), 6);
        Storage([](EmulatedFiscalStorage &fs) {
            EmulatedReceipt r;
            ReceiptItem item;
            item.name = QStringLiteral("Маркированный товар");
            item.price = item.sum = 10000;
            // This tag is what the marking filter of the archive read has to recognise.
            item.tags = Tlv(1162, QByteArray::fromHex("444D00000001"));
            r.items << item;
            ReceiptClosing c;
            // The payment and the total both equal the item's sum, so the receipt closes even.
            c.payments[1] = c.total = 10000;
            fs.AddReceipt(r, c);
        });
    }

    QByteArray StoredTlv(int number)
    {
        QByteArray tlv;
        // The bytes are copied inside the callback, so the result does not depend on the storage
        // afterwards.
        Storage([&](EmulatedFiscalStorage &fs) { tlv = fs.Document(uint32_t(number))->tlv; });
        return tlv;
    }

    QList<StoredNotification> Waiting()
    {
        QList<StoredNotification> list;
        Register()->WithNotifications([&](EmulatedNotificationStore &s) { list = s.Waiting(); });
        return list;
    }

    // Notification n's own bytes, sealed with its checksum.
    static QByteArray Notification(int n)
    {
        // The length is given because the text has zero bytes in it, and without it the array
        // would end at the first one. It is 4 bytes in front plus 13 for "notification-".
        return EmulatedNotificationStore::Sealed(QByteArray("\x01\x02\0\0notification-", 17) + QByteArray::number(n));
    }

    // Notifications first..last waiting, each of its own bytes.
    void AddNotifications(int first, int last, int broken = 0)
    {
        // The default 0 for broken matches no notification, as the tests number theirs from 7
        // upwards.
        Register()->WithNotifications([&](EmulatedNotificationStore &s) {
            for (int n = first; n <= last; ++n) {
                QByteArray data = Notification(n);
                // The byte is changed after the sealing, so the checksum no longer fits the data.
                if (n == broken)
                    data[2] = char(data[2] ^ 0x5A);
                s.Add(data, n);
            }
        });
    }

    QTemporaryDir dir;
    std::unique_ptr<TfmFNArchive> page;
};

TEST_F(FNArchiveEmulatedTest, ArchiveReadSavesTheDocumentsRead)
{
    FillWithMarkingReceipt();
    struct Case
    {
        bool markingOnly;
        // The range 2 to 7 leaves out document 1, which shows that the first number is obeyed.
        // With the marking box on, just the receipt remains.
        QList<int> saved;
    } cases[] = {{false, {2, 3, 4, 5, 6, 7}}, {true, {7}}};
    for (const Case &c : cases) {
        const QString name = dir.filePath(c.markingOnly ? "marking" : "all");
        // The second argument selects the kind of file: 1 leads to a .crpt file here, and 2 to a
        // .txt file in the text test. The name is given without an extension, so the page has to
        // add it.
        answers.PushFile(name, 1);
        page->chkIncludeMarkingOnly->setChecked(c.markingOnly);
        page->seFirstDocumentNumber->setValue(2);
        page->seLastDocumentNumber->setValue(7);
        Click(Button(*page, "btnReadFNArchive"));
        EXPECT_EQ(answers.Texts().last(), QStringLiteral("Файл успешно сохранен"));
        QByteArray expected;
        // The file is the stored records one after another, with nothing before, between or after
        // them.
        for (int n : c.saved)
            expected += StoredTlv(n);
        EXPECT_EQ(FileBytes(name + ".crpt").toHex(), expected.toHex()) << c.markingOnly;
    }
    EXPECT_EQ(page->lblPercent->text(), QStringLiteral("100%"));
}

TEST_F(FNArchiveEmulatedTest, ArchiveReadAsText)
{
    FillWithMarkingReceipt();
    const QString name = dir.filePath("text");
    answers.PushFile(name, 2);
    // The first number is not set, and the text is still expected to begin with document 1.
    page->seLastDocumentNumber->setValue(7);
    Click(Button(*page, "btnReadFNArchive"));
    const QString text = AnsiFileToText(FileBytes(name + ".txt"));
    // The line end belongs to the search text, so that document 1 is not found in a longer number
    // such as 10. The check for 8 leaves it out and so covers every number beginning with 8.
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("[1040] ФД: %1\r\n").arg(n))) << n;
    EXPECT_FALSE(text.contains(QStringLiteral("[1040] ФД: 8")));
}

TEST_F(FNArchiveEmulatedTest, LastDocumentNumberIsRead)
{
    FillStorage(*Register(), Driver(), 5);
    Click(Button(*page, "btnReadLastDoc"));
    EXPECT_EQ(page->seLastDocumentNumber->value(), 5);
}

TEST_F(FNArchiveEmulatedTest, NotificationsAreSavedThenConfirmed)
{
    AddNotifications(12, 15);
    const QString name = dir.filePath("notes.crpt2");
    answers.PushFile(name);
    Click(Button(*page, "btnSaveNotifications"));
    // The two requests are the save dialog and the closing message, so the confirmations ask
    // nothing.
    ASSERT_EQ(answers.Count(), 2);
    const Dialogs::DialogRequest dialog = answers.Requests().first();
    // The suggested name ends with the first and the last notification number, here 12 and 15.
    EXPECT_EQ(dialog.fileName, QStringLiteral("9999078900012345_12_15"));
    EXPECT_EQ(dialog.defaultExt, QStringLiteral("crpt2"));
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Файл успешно сохранен"));

    const QByteArray file = FileBytes(name);
    EXPECT_TRUE(file.contains(TextToAnsi(QStringLiteral("Ostrevan: Kelvo ") + GetFileVersionInfoStr())));
    EXPECT_TRUE(file.contains("9999078900012345"));
    QByteArray records;
    // Each notification is wrapped whole, with its checksum, in a record of tag 201.
    for (int n = 12; n <= 15; ++n)
        records += Tlv(201, Notification(n));
    // The records start after a header of 375 bytes, and the size check below shows that nothing
    // follows them.
    EXPECT_EQ(file.mid(375).toHex(), records.toHex());
    EXPECT_EQ(file.size(), 375 + records.size());
    // A confirmed notification leaves the waiting list, so an empty list means that all four were
    // confirmed.
    EXPECT_TRUE(Waiting().isEmpty());
    EXPECT_EQ(page->lblPercent->text(), QStringLiteral("100%"));
    EXPECT_FALSE(page->btnStop->isEnabled());
}

TEST_F(FNArchiveEmulatedTest, WantedCountStartsAtTheFirstWaiting)
{
    AddNotifications(7, 10);
    page->chkDownloadAll->setChecked(false);
    // Three numbers from 5 on are 5, 6 and 7, and of these only 7 is waiting. It alone is saved
    // and confirmed, and 8 to 10 stay.
    page->edtFirstNotification->setText("5");
    page->edtNotificationCount->setText("3");
    answers.PushFile(dir.filePath("one.crpt2"));
    Click(Button(*page, "btnSaveNotifications"));
    ASSERT_GE(answers.Count(), 1);
    EXPECT_EQ(answers.Requests().first().fileName, QStringLiteral("9999078900012345_7_7"));
    ASSERT_EQ(Waiting().size(), 3);
    EXPECT_EQ(Waiting().first().number, 8);
}

TEST_F(FNArchiveEmulatedTest, BadChecksumSavesAndConfirmsNothing)
{
    AddNotifications(12, 15, 13);
    Click(Button(*page, "btnSaveNotifications"));
    // The one request is the error message: the checksums are looked at before a file name is
    // asked for. Notification 12 is intact, yet it stays waiting too, because nothing is confirmed
    // until all have been read and saved.
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Notification 13: Invalid CRC"));
    EXPECT_EQ(Waiting().size(), 4);
}

TEST_F(FNArchiveEmulatedTest, StopDuringConfirmationsKeepsTheFile)
{
    AddNotifications(12, 15);
    const QString name = dir.filePath("stopped.crpt2");
    // "Прервать" pressed while the save dialog is up: the first confirmation
    // runs, then the stop is seen.
    Dialogs::Answerer previous = Dialogs::SetAnswerer([&](const Dialogs::DialogRequest &r) {
        if (r.kind == Dialogs::DialogKind::SaveFile) {
            Click(page->btnStop);
            return Dialogs::DialogAnswer::File(name);
        }
        return previous(r);
    });
    Click(Button(*page, "btnSaveNotifications"));
    Dialogs::SetAnswerer(previous);
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Прервано пользователем"));
    EXPECT_TRUE(QFile::exists(name));
    // Notification 12 was confirmed before the stop was noticed, which leaves 13 to 15. They can
    // be exported again, and the file already holds all four.
    ASSERT_EQ(Waiting().size(), 3);
    EXPECT_EQ(Waiting().first().number, 13);
}

TEST_F(FNArchiveEmulatedTest, NothingWaitingShowsNoDialog)
{
    Click(Button(*page, "btnSaveNotifications"));
    EXPECT_EQ(answers.Count(), 0);
    // The stop button has to be disabled again on this early way out as well.
    EXPECT_FALSE(page->btnStop->isEnabled());
}

TEST_F(FNArchiveEmulatedTest, NotificationCountIsRequested)
{
    // The numbers 21 to 23 give a first number and a count that differ, so swapped fields would be
    // noticed.
    AddNotifications(21, 23);
    Click(Button(*page, "btnGetNotificationCount"));
    EXPECT_EQ(page->edtFirstNotification->text(), QStringLiteral("21"));
    EXPECT_EQ(page->edtNotificationCount->text(), QStringLiteral("3"));
}

} // namespace
