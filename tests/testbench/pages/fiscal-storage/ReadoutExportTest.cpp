// The read-out report export (.fnc and .txt) against the scripted device.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

#include "PageFixture.h"
#include "shared/CodePages.h"
#include "testbench/pages/fiscal-storage/fn.unloadarhive.h"

namespace {

// The value is cut to 16 bits, low byte first: 1012 (0x03F4) becomes F4 03. Tags and lengths
// passed in have to stay at or below 65535.
QByteArray Le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(uint16_t(v), b.data());
    return b;
}

// Builds tag, length and value, where the length counts the value alone: T(1020, Hex("6400")) is
// FC 03 02 00 64 00. Calls nest to make a tag that contains others.
QByteArray T(int tag, const QByteArray &value)
{
    return Le16(tag) + Le16(int(value.size())) + value;
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// A storage as the scripted device answers for it.
struct FakeDoc
{
    // Type 0 without blocks is also what the handlers get from docs.value() for a number outside
    // the list.
    int type = 0;
    QList<QByteArray> blocks; // one whole top-level TLV each
    // When false, the ticket request answers 8 and the document's record goes without a 107.
    bool ticket = true;
};

// The device handlers read the members below at call time. A test therefore sets docs, workMode,
// failAt and the strings after SetUp and before Export().
class ReadoutExportTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        dev = UseScriptedDevice();
        // The 18 here is the table number for which the ReadTable handler below returns ofdInn.
        dev->SetModelParam(72, 18);
        dev->OnCall(KelvoOp::FNGetFiscalizationResult, [this](KelvoState &s) {
            s.WorkMode = workMode;
            s.KKTRegistrationNumber = rnm;
            return 0;
        });
        dev->OnCall(KelvoOp::FNGetStatus, [this](KelvoState &s) {
            s.SerialNumber = serial;
            // The number of the last document doubles as their count, since numbering starts at 1.
            s.DocumentNumber = int(docs.size());
            return 0;
        });
        dev->OnCall(KelvoOp::FNFindDocument, [this](KelvoState &s) {
            // The default failAt of 0 matches no document, for the same reason.
            if (s.DocumentNumber == failAt)
                return 2;
            s.DocumentType = docs.value(s.DocumentNumber - 1).type;
            return 0;
        });
        // Serves both kinds of request. It loads the document's blocks into pending, replacing
        // leftovers of an earlier one; the read handler then hands them out one per call and
        // answers 8 when none are left.
        auto request = [this](KelvoState &s) {
            pending = docs.value(s.DocumentNumber - 1).blocks;
            return 0;
        };
        dev->OnCall(KelvoOp::FNRequestFiscalDocumentTLV, request);
        dev->OnCall(KelvoOp::FNRequestRegistrationTLV, request);
        dev->OnCall(KelvoOp::FNReadFiscalDocumentTLV, [this](KelvoState &s) {
            if (pending.isEmpty())
                return 8;
            s.TLVData = AnsiToText(pending.takeFirst());
            return 0;
        });
        dev->OnCall(KelvoOp::FNGetOFDTicketByDocNumber, [this](KelvoState &s) {
            if (!docs.value(s.DocumentNumber - 1).ticket)
                return 8;
            // Together with the time this is 10:00 on that day. Confirmation() has the same moment
            // as 20A7E165, which is 0x65E1A720 or 1709287200 seconds since 1970, with no time zone
            // shift.
            s.Date = 45352.0; // 01.03.2024
            s.Time = 10.0 / 24.0;
            s.FiscalSignOFD = ofdSign;
            return 0;
        });
        dev->OnCall(KelvoOp::ReadTable, [this](KelvoState &s) {
            s.ValueOfFieldString = s.TableNumber == 18 && s.FieldNumber == 12 ? ofdInn : QString();
            return 0;
        });
        ASSERT_TRUE(dir.isValid());
        base = dir.filePath(QStringLiteral("report"));
    }

    TUploadOutcome Export()
    {
        // Cleared so that progress holds the steps of the latest export only.
        progress.clear();
        return UploadFNArhive(Driver(), base, [this](int n, int last) { progress << QPair<int, int>(n, last); });
    }

    QByteArray Fnc() const { return FileBytes(base + ".fnc"); }
    QByteArray Txt() const { return FileBytes(base + ".txt"); }
    // Does not check the size, so a file shorter than offset + 4 bytes must be ruled out before
    // the call.
    static uint32_t U32(const QByteArray &fnc, int offset) { return qFromLittleEndian<uint32_t>(fnc.constData() + offset); }
    // Returns the text before the first zero byte, or the full width when there is none. Tests
    // that care about the padding or the exact width use mid() instead.
    static QByteArray Field(const QByteArray &fnc, int offset, int size)
    {
        const QByteArray f = fnc.mid(offset, size);
        const qsizetype zero = f.indexOf('\0');
        return zero < 0 ? f : f.left(zero);
    }

    // A receipt: its date, operation type, total and one item.
    static FakeDoc Receipt(bool ticket = true)
    {
        // The order and content differ from what the export writes: 1030 is dropped, and 1305 is
        // taken out of its 1163.
        const QByteArray item = T(1030, "A") + T(1023, Hex("00 01")) + T(1214, Hex("04")) + T(1163, T(1305, "X"));
        return {3, {T(1012, Hex("20A7E165")), T(1054, Hex("01")), T(1020, Hex("6400")), T(1059, item)}, ticket};
    }
    // The ffd byte in 1209 is the one that should arrive at offset 345 of the header.
    static FakeDoc Registration(int ffd)
    {
        return {1, {T(1209, QByteArray(1, char(ffd))), T(1018, "7700000000  "), T(1037, "0000000001000001    "),
                    T(1012, Hex("20A7E165"))}};
    }
    // Carries a 1209 as well, so a test can show that a change does not replace the registration's
    // value in the header.
    static FakeDoc Change(int ffd)
    {
        return {11, {T(1209, QByteArray(1, char(ffd))), T(1205, Hex("04000000")), T(1012, Hex("20A7E165"))}};
    }
    static FakeDoc OpenSession() { return {2, {T(1012, Hex("20A7E165")), T(1038, Hex("01000000"))}}; }
    static FakeDoc CloseSession() { return {5, {T(1012, Hex("20A7E165")), T(1038, Hex("01000000"))}}; }

    // The 107 this fixture's tickets give.
    QByteArray Confirmation() const
    {
        // Cut first, then padded, so the pad length cannot be negative. The INN is filled with
        // spaces to 12 bytes and the sign with zeros to 18. With four bytes of tag and length
        // each, the parts take 8 + 16 + 22 = 46 bytes, the 2E 00 after 6B 00.
        QByteArray inn = TextToAnsi(ofdInn).left(12);
        inn += QByteArray(12 - inn.size(), ' ');
        QByteArray sign = TextToAnsi(ofdSign).left(18);
        sign += QByteArray(18 - sign.size(), '\0');
        return Hex("6B00 2E00 F403 0400 20A7E165 F903 0C00") + inn + Hex("3604 1200") + sign;
    }

    std::shared_ptr<ScriptedDevice> dev;
    QList<FakeDoc> docs;
    QList<QByteArray> pending;
    QList<QPair<int, int>> progress;
    int workMode = 0x21;
    int failAt = 0;
    // The blanks around the number are deliberate input: the header must hold it without them.
    QString rnm = QStringLiteral(" 0000000001000001\t");
    QString serial = QStringLiteral("9999078900012345");
    QString ofdInn = QStringLiteral("7700000001");
    // 22 characters, so the confirmations also test the cut to 18.
    QString ofdSign = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV");
    QTemporaryDir dir;
    QString base;
};

TEST_F(ReadoutExportTest, NoDocumentsGiveTheBareHeaderAndItsText)
{
    const TUploadOutcome outcome = Export();
    EXPECT_TRUE(outcome.Succeeded());
    const QByteArray fnc = Fnc();
    // The header is 53 + 256 + 20 + 16 + 1 bytes followed by three 32-bit numbers at 346, 350 and
    // 354, which makes 358. Records start right after it, hence mid(358) in the other tests.
    ASSERT_EQ(fnc.size(), 358);
    EXPECT_EQ(Field(fnc, 0, 53), TextToCp866(QStringLiteral("Отчет о считывании ФД")));
    EXPECT_EQ(Field(fnc, 53, 256), QByteArray("Ostrevan"));
    EXPECT_EQ(Field(fnc, 309, 20), QByteArray("0000000001000001"));
    EXPECT_EQ(Field(fnc, 329, 16), QByteArray("9999078900012345"));
    EXPECT_EQ(U32(fnc, 350), 0u);
    // The checksum covers the records alone, and the CRC-32 of no bytes is 0.
    EXPECT_EQ(U32(fnc, 354), 0u);
    EXPECT_EQ(Fnc(), Golden("empty.fnc", base));
    EXPECT_EQ(Txt(), Golden("empty.txt", base));
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(ReadoutExportTest, AFullDiskIsReportedAsNotWritten)
{
    // Linux offers this device, where writing fails as on a full disk; elsewhere the test is
    // skipped.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    for (const char *ext : {".fnc", ".txt"}) {
        SCOPED_TRACE(ext);
        // Both names are cleared on each pass, because a link cannot be made over an existing file
        // and the second pass must not meet the first one's link.
        QFile::remove(base + ".fnc");
        QFile::remove(base + ".txt");
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), base + ext));
        const TUploadOutcome outcome = Export();
        EXPECT_FALSE(outcome.Succeeded());
        // Only the linked file is listed; the other one of the pair was written.
        EXPECT_EQ(outcome.NotWritten, QStringList{base + ext});
        EXPECT_FALSE(outcome.NotWrittenError.isEmpty());
    }
}

TEST_F(ReadoutExportTest, RefusedFiscalizationResultWritesEmptyRnmAndSerial)
{
    docs = {Receipt()};
    dev->SetResults(KelvoOp::FNGetFiscalizationResult, {2});
    const TUploadOutcome outcome = Export();
    EXPECT_EQ(outcome.Kind, TUploadOutcome::Stopped);
    // Document 0 means that the export stopped before the first document. The header is still
    // written at full size, with a count of 0 although the storage has one document.
    EXPECT_EQ(outcome.Document, 0);
    const QByteArray fnc = Fnc();
    ASSERT_EQ(fnc.size(), 358);
    EXPECT_EQ(Field(fnc, 309, 20), QByteArray());
    EXPECT_EQ(Field(fnc, 329, 16), QByteArray());
    EXPECT_EQ(fnc.at(345), 0);
    EXPECT_EQ(U32(fnc, 346), 0u);
    EXPECT_EQ(U32(fnc, 350), 0u);
    EXPECT_EQ(U32(fnc, 354), 0u);
    EXPECT_TRUE(Txt().endsWith(QByteArray(60, '-') + "\r\n"));
}

TEST_F(ReadoutExportTest, ReceiptRecordHasTheSelectedTagsTheItemAndTheConfirmation)
{
    docs = {Receipt()};
    EXPECT_TRUE(Export().Succeeded());
    // The rebuilt item: 1059 with length 16, holding 1214 (5 bytes), 1305 (5) and 1023 (6). They
    // follow the export's own list, not the order in the receipt, where 1023 came first.
    const QByteArray item = Hex("2304 1000 BE04 0100 04 1905 0100 58 FF03 0200 0001");
    const QByteArray body = T(1012, Hex("20A7E165")) + T(1054, Hex("01")) + T(1020, Hex("6400")) + item;
    // The outer tag 65022 holds two parts side by side, the document in 103 and its confirmation
    // in 107.
    const QByteArray record = T(65022, T(103, body) + Confirmation());
    const QByteArray fnc = Fnc();
    EXPECT_EQ(fnc.mid(358).toHex(' '), record.toHex(' '));
    EXPECT_EQ(record.left(2), Hex("FEFD"));
    EXPECT_EQ(U32(fnc, 350), 1u);
    EXPECT_EQ(U32(fnc, 354), uint32_t(crc32(0, reinterpret_cast<const Bytef *>(record.constData()), uInt(record.size()))));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 1}}));
}

TEST_F(ReadoutExportTest, Build1059TagKeepsTheItemListInListOrder)
{
    const QByteArray value = T(1030, "A") + T(1023, Hex("0001")) + T(1214, Hex("04")) + T(1163, T(1305, "X"));
    EXPECT_EQ(Build1059Tag(value).toHex(' '),
              Hex("23 04 10 00 BE 04 01 00 04 19 05 01 00 58 FF 03 02 00 00 01").toHex(' '));
    // An item without a wanted tag still gives an empty 1059, not an empty array.
    EXPECT_EQ(Build1059Tag(T(1030, "A")), Hex("2304 0000"));
}

TEST_F(ReadoutExportTest, MixedStorageMatchesTheGoldenFiles)
{
    // Seven documents, but only five confirmations are expected below: the receipt without a
    // ticket has none, and neither does the document of type 99.
    docs = {Registration(4), OpenSession(), Receipt(), Receipt(false), {99, {T(1012, Hex("00000000"))}},
            CloseSession(), Change(2)};
    const TUploadOutcome outcome = Export();
    EXPECT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
    const QByteArray fnc = Fnc();
    EXPECT_EQ(fnc.at(345), 4) << "1209 of the change does not count";
    EXPECT_EQ(U32(fnc, 346), 1u);
    EXPECT_EQ(U32(fnc, 350), 7u);
    const QByteArray data = fnc.mid(358);
    EXPECT_EQ(U32(fnc, 354), uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))));
    // 101 {1 {...}} and 111 {11 {...}}
    EXPECT_TRUE(data.startsWith(Hex("FEFD") + data.mid(2, 2) + Hex("6500") + data.mid(6, 2) + Hex("0100")));
    // The bytes 6F 00 may also turn up inside a length or a value, so a hit counts only when tag
    // 11 (0B 00) follows four bytes later, right after the tag and length of 111.
    bool change = false;
    for (qsizetype i = data.indexOf(Hex("6F00")); i >= 0 && !change; i = data.indexOf(Hex("6F00"), i + 1))
        change = data.mid(i + 4, 2) == Hex("0B00");
    EXPECT_TRUE(change);
    // The receipt without a ticket has no 107, the others have theirs.
    EXPECT_EQ(data.count(Hex("6B00 2E00")), 5);
    // The document of type 99 is reported as a step too.
    EXPECT_EQ(progress.size(), 7);
    EXPECT_EQ(fnc, Golden("mixed.fnc", base));
    EXPECT_EQ(Txt(), Golden("mixed.txt", base));
}

TEST_F(ReadoutExportTest, AutonomousModeWrapsIn65021WithoutConfirmation)
{
    // Differs from the default 0x21 in the bit 0x02. The fake documents still offer tickets, so
    // the missing 107 comes from the mode and not from the device's answers.
    workMode = 0x23;
    docs = {Registration(4), Receipt()};
    EXPECT_TRUE(Export().Succeeded());
    const QByteArray data = Fnc().mid(358);
    EXPECT_EQ(data.count(Hex("FEFD")), 0);
    EXPECT_EQ(data.count(Hex("FDFD")), 2);
    EXPECT_FALSE(data.contains(Hex("6B00 2E00")));
}

TEST_F(ReadoutExportTest, ATagFoundTwiceGoesInOnce)
{
    FakeDoc doc = OpenSession();
    // One block with three tags in a row, unlike the usual one tag per block. The two 1012 differ
    // in value, which shows that the first is the one kept.
    doc.blocks = {T(1012, Hex("20A7E165")) + T(1012, Hex("00000000")) + T(1038, Hex("01000000"))};
    docs = {doc};
    EXPECT_TRUE(Export().Succeeded());
    const QByteArray data = Fnc().mid(358);
    EXPECT_EQ(data.count(Hex("F403 0400")), 2) << "the first 1012 and the one in 107";
    EXPECT_FALSE(data.contains(Hex("F403 0400 00000000")));
}

TEST_F(ReadoutExportTest, FailureAtDocumentKKeepsTheRecordsBefore)
{
    docs = {OpenSession(), Receipt(), Receipt(), CloseSession()};
    failAt = 3;
    const TUploadOutcome outcome = Export();
    EXPECT_EQ(outcome.Kind, TUploadOutcome::Stopped);
    EXPECT_EQ(outcome.Document, 3);
    const QByteArray fnc = Fnc();
    // The header keeps the storage's count of 4 although only two records were written before the
    // stop.
    EXPECT_EQ(U32(fnc, 350), 4u);
    EXPECT_EQ(fnc.mid(358).count(Hex("FEFD")), 2);
    EXPECT_EQ(progress.size(), 2);
}

TEST_F(ReadoutExportTest, DocumentWithoutItsTagsWritesNoFiles)
{
    // The receipt has none of the tags its record needs. Unlike a refused device call, this leaves
    // no files at all, not even with the record of the first document.
    docs = {OpenSession(), {3, {T(1030, "A")}}};
    const TUploadOutcome outcome = Export();
    EXPECT_EQ(outcome.Kind, TUploadOutcome::NoFiles);
    EXPECT_EQ(outcome.Document, 2);
    EXPECT_FALSE(QFile::exists(base + ".fnc"));
    EXPECT_FALSE(QFile::exists(base + ".txt"));
}

TEST_F(ReadoutExportTest, OverLongFieldsAreCutToTheirWidth)
{
    // 24 characters for a field of 20, then 20 for 16 and 14 for 12; only the sign is too short
    // and gets 15 zeros. The byte at 345 must stay 0, which shows that the serial did not run over
    // its end.
    rnm = QStringLiteral("123456789012345678901234");
    serial = QStringLiteral("99990789000123456789");
    ofdInn = QStringLiteral("77000000019999");
    ofdSign = QStringLiteral("ABC");
    docs = {OpenSession()};
    EXPECT_TRUE(Export().Succeeded());
    const QByteArray fnc = Fnc();
    EXPECT_EQ(fnc.mid(309, 20), QByteArray("12345678901234567890"));
    EXPECT_EQ(fnc.mid(329, 16), QByteArray("9999078900012345"));
    EXPECT_EQ(fnc.at(345), 0);
    EXPECT_TRUE(fnc.endsWith(Hex("F903 0C00") + "770000000199" + Hex("3604 1200") + "ABC" + QByteArray(15, '\0')));
}

TEST_F(ReadoutExportTest, ARecordPast65535BytesStopsAtItsDocument)
{
    FakeDoc big = Receipt();
    // The value is 5 + 6 = 11 bytes, so a rebuilt item with both tags takes 15, and 7000 of them
    // 105000. With 1214 alone they would come to 63000 and still fit, so the second tag matters.
    QByteArray item = T(1214, Hex("04")) + T(1043, Hex("6400"));
    for (int i = 0; i < 7000; ++i)
        big.blocks << T(1059, item);
    // Each item is rebuilt alone, but 7000 of them pass the receipt's 16-bit length.
    docs = {OpenSession(), big};
    const TUploadOutcome outcome = Export();
    EXPECT_EQ(outcome.Kind, TUploadOutcome::Stopped);
    EXPECT_EQ(outcome.Document, 2);
    // The record of the first document stays in the file; nothing of the oversized one is added.
    EXPECT_EQ(Fnc().mid(358).count(Hex("FEFD")), 1);
}

TEST(ReadoutHeaderText, LinesAtWidth30ThenTheRule)
{
    // The three letters are filled up with 27 spaces to the width of 30, and the colon and the
    // value come after that.
    EXPECT_EQ(GetLineWidth(QStringLiteral("РНМ"), QStringLiteral("1"), 30),
              QStringLiteral("РНМ") + QString(27, ' ') + QStringLiteral(": 1\r\n"));
}

} // namespace
