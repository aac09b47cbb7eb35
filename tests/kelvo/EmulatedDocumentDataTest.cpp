/*
 * Fills the emulated storage through the driver and checks that later queries give back the same
 * types, sums, dates and raw TLV bytes. The list from FillStorage, or the stored document itself,
 * is the reference for the driver's answers. A query sets DocumentNumber or SessionNumber, calls a
 * find, request or query method, then reads properties or repeats a read call until it returns
 * nonzero. Further tests send tags, print a document and look up receipts.
 */
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "support/kelvo/FilledStorage.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatedDocumentDataTest : public KelvoEnvTest
{
protected:
    // Needs a successful request beforehand. The code that ended the loop is left in last, so the
    // caller can tell the normal end, 8, from another failure.
    QList<QByteArray> ReadBlocks(int &last)
    {
        QList<QByteArray> blocks;
        while ((last = drv.FNReadFiscalDocumentTLV()) == 0)
            blocks.append(TextToAnsi(drv.TLVData));
        return blocks;
    }

    TKelvo drv;
};

// Low byte first: FD 04 gives 0x04FD, which is 1277. Without the casts a signed char FD would
// widen to -3 and spoil the result. The caller must make sure that pos + 1 lies inside the array.
int Word(const QByteArray &b, int pos)
{
    return uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8);
}

TEST_F(EmulatedDocumentDataTest, FilledStorageReportsEachDocumentAsMade)
{
    const QList<FilledDocument> docs = FillStorage(*Register(), drv, 12);
    ASSERT_EQ(docs.size(), 12);
    // Indexed by document number less one: document 7 is of type 31, document 8 of type 5.
    const int types[] = {1, 2, 3, 3, 3, 3, 31, 5, 11, 2, 3, 3};
    for (const FilledDocument &d : docs) {
        SCOPED_TRACE(d.number);
        EXPECT_EQ(d.type, types[d.number - 1]);
        drv.DocumentNumber = d.number;
        ASSERT_EQ(drv.FNFindDocument(), 0);
        EXPECT_EQ(int(drv.DocumentType), d.type);
        EXPECT_FALSE(QString(drv.FiscalSignAsString).isEmpty());
        // The property is read as a signed int, so a sign above 0x7FFFFFFF comes out negative. The
        // cast to uint32_t restores it: -1 would be written as 4294967295.
        EXPECT_EQ(QString(drv.FiscalSignAsString), QString::number(uint32_t(int(drv.FiscalSign))));
        // Date and Time add up to days since 30 December 1899, so half a day is 43200 seconds.
        // Rounding is needed because a fraction of a day is rarely exact in a double, and
        // truncation could lose a second.
        const QDateTime at = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                                 .addSecs(qint64(std::llround((double(drv.Date) + double(drv.Time)) * 86400)));
        EXPECT_EQ(at, d.dateTime);
        if (d.type == 2 || d.type == 5) {
            EXPECT_EQ(int(drv.SessionNumber), d.session);
        }
        if (d.type == 3 || d.type == 31) {
            EXPECT_EQ(int(drv.OperationType), d.operationType);
            // Raw counts ten-thousandths, so one kopeck is 100 units and 12345 kopecks are
            // 1234500.
            EXPECT_EQ(Currency(drv.Summ1).Raw(), d.kopecks * 100);
            EXPECT_EQ(int(drv.SessionNumber), d.session);
        }
    }
    EXPECT_EQ(docs[2].operationType, 1);
    EXPECT_EQ(docs[3].operationType, 2);
    EXPECT_EQ(docs[9].session, 2);
}

TEST_F(EmulatedDocumentDataTest, ThousandsOfDocumentsFillQuickly)
{
    QElapsedTimer timer;
    timer.start();
    const QList<FilledDocument> docs = FillStorage(*Register(), drv, 3000);
    ASSERT_EQ(docs.size(), 3000);
    // A coarse ceiling of 20 seconds, under 7 ms a document, meant to catch growth in cost with
    // the number stored rather than to measure speed.
    EXPECT_LT(timer.elapsed(), 20000);
    drv.DocumentNumber = 3000;
    EXPECT_EQ(drv.FNFindDocument(), 0);
    EXPECT_EQ(int(drv.DocumentType), docs.last().type);
}

// The blocks are the document's top-level TLVs, whole, in order; then 8.
TEST_F(EmulatedDocumentDataTest, DocumentReadsInWholeTopLevelBlocks)
{
    FillStorage(*Register(), drv, 3);
    QByteArray stored;
    Register()->WithFiscalStorage([&](EmulatedFiscalStorage &fs) { stored = fs.Document(3)->tlv; });

    drv.DocumentNumber = 3;
    ASSERT_EQ(drv.FNRequestFiscalDocumentTLV(), 0);
    EXPECT_EQ(int(drv.DocumentType), 3);
    EXPECT_EQ(int(drv.DataLength), stored.size() - 4);
    int last = 0;
    const QList<QByteArray> blocks = ReadBlocks(last);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(blocks.join(), stored.mid(4));
    bool sawItem = false;
    for (const QByteArray &b : blocks) {
        ASSERT_GE(b.size(), 4);
        // The length word at offset 2 leaves out the four bytes of tag and length, so a two-byte
        // value makes a block of six.
        EXPECT_EQ(Word(b, 2) + 4, b.size()); // one whole TLV
        sawItem = sawItem || Word(b, 0) == 1059;
    }
    EXPECT_TRUE(sawItem);
    // Reading on after the end gives 8 again and leaves no stale block in TLVData.
    EXPECT_EQ(drv.FNReadFiscalDocumentTLV(), 8);
    EXPECT_TRUE(QString(drv.TLVData).isEmpty());
}

TEST_F(EmulatedDocumentDataTest, ReadWithoutRequestAndMissingDocumentGiveEight)
{
    FillStorage(*Register(), drv, 2);
    EXPECT_EQ(drv.FNReadFiscalDocumentTLV(), 8);
    drv.DocumentNumber = 1;
    ASSERT_EQ(drv.FNRequestFiscalDocumentTLV(), 0);
    drv.DocumentNumber = 99;
    EXPECT_EQ(drv.FNRequestFiscalDocumentTLV(), 8);
    // A failed request drops what an earlier one left to read.
    EXPECT_EQ(drv.FNReadFiscalDocumentTLV(), 8);
}

TEST_F(EmulatedDocumentDataTest, SentTlvGoesIntoTheOpenDocumentOrItem)
{
    const QByteArray tag = QByteArray::fromHex("fd0402003132"); // 1277 "12"
    const struct
    {
        QByteArray bytes;
        bool operation;
        int code;
    } cases[] = {
        {tag, false, 0},
        {tag + tag, true, 0},
        {QByteArray::fromHex("fd040500313233"), false, 51}, // length past the end
        {QByteArray::fromHex("fd"), false, 51},
        {QByteArray(), false, 51},
    };
    for (const auto &c : cases) {
        // The register keeps sent tags between calls; without this the size check would also count
        // those of earlier cases.
        Register()->ClearSentTags();
        drv.TLVData = AnsiToText(c.bytes);
        EXPECT_EQ(c.operation ? drv.FNSendTLVOperation() : drv.FNSendTLV(), c.code) << c.bytes.toHex().data();
        const QList<SentTag> sent = Register()->SentTags();
        if (c.code == 0) {
            // A tag is six bytes here, so the doubled one must arrive as two entries, not as one
            // of twelve bytes.
            ASSERT_EQ(sent.size(), c.bytes.size() / tag.size());
            EXPECT_EQ(sent.first().tlv, tag);
            EXPECT_EQ(sent.first().operation, c.operation);
        } else {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_FALSE(QString(drv.ResultCodeDescription).isEmpty());
        }
    }
}

TEST_F(EmulatedDocumentDataTest, PrintDocumentPutsItsTextIntoTheJournal)
{
    FillStorage(*Register(), drv, 3);
    // Filling may leave lines in the journal; they are dropped so that it can be compared whole
    // with the document's text.
    Register()->ClearPrintedLines();
    drv.DocumentNumber = 3;
    drv.RequestDocumentType = 0;
    drv.ShowTagNumber = false;
    ASSERT_EQ(drv.FNPrintDocument(), 0);
    const QStringList lines = QString(drv.StringForPrinting).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("КАССОВЫЙ ЧЕК"));
    EXPECT_EQ(Register()->PrintedTexts(), lines);
    drv.DocumentNumber = 50;
    EXPECT_EQ(drv.FNPrintDocument(), 8);
}

// The control tape's session query and the single-document lookup read one
// database: the storage's receipts and corrections, then those tests added.
TEST_F(EmulatedDocumentDataTest, OneReceiptDatabaseServesBothLookups)
{
    const QList<FilledDocument> docs = FillStorage(*Register(), drv, 12);
    const QDateTime added(QDate(2024, 3, 2), QTime(12, 0));
    // Number 500 in session 2 lies well beyond the twelve stored documents, so the two sources
    // cannot collide.
    Register()->AddReceiptDocument({2, 4, 500, added, Currency(7)});
    drv.DBFilePath = QString();
    drv.SerialNumber = QString();
    // Maps the storage's operation type to the database's document type. Types 2 and 3 change
    // places: document 4, of operation type 2, is listed as 3.
    const int dbType[] = {0, 1, 3, 2, 4};
    for (int session : {1, 2}) {
        SCOPED_TRACE(session);
        QList<int> expected, listed;
        for (const FilledDocument &d : docs)
            if ((d.type == 3 || d.type == 31) && d.session == session)
                expected.append(d.number);
        if (session == 2)
            expected.append(500);
        drv.SessionNumber = session;
        ASSERT_EQ(drv.DBQueryDocumentsInSession(), 0);
        while (drv.DBGetNextDocument() == 0) {
            listed.append(int(drv.DocumentNumber));
            // The added receipt has no entry in docs, and index 499 would run past its twelve
            // elements.
            if (int(drv.DocumentNumber) == 500)
                continue;
            const FilledDocument &d = docs[int(drv.DocumentNumber) - 1];
            EXPECT_EQ(int(drv.DBDocType), dbType[d.operationType]);
            EXPECT_EQ(Currency(drv.Summ1).Raw(), d.kopecks * 100);
        }
        EXPECT_EQ(listed, expected);
    }
    drv.DocumentNumber = 500;
    ASSERT_EQ(drv.DBFindDocument(), 0);
    EXPECT_EQ(int(drv.SessionNumber), 2);
    EXPECT_EQ(Currency(drv.Summ1), Currency(7));
    EXPECT_TRUE(QString(drv.FiscalSignAsString).isEmpty());
    drv.DocumentNumber = 501;
    EXPECT_EQ(drv.DBFindDocument(), 8);
}

} // namespace
