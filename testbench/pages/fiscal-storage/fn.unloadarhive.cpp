/*
 * Exports the documents of a fiscal storage as nested TLV records and writes them to a binary file
 * and a text file. UploadFNArhive walks the documents by number, picks a report function by
 * document type, wraps the tags it returns and appends the record to one buffer in memory. The
 * report functions all go through ReadReport, which requests a document, reads it block by block
 * and keeps the listed tags. The driver object holds both the arguments and the results of a call,
 * so they are set and read inside one session. The files are written after the loop, also when an
 * error cut it short, but not when a document gave no data.
 */
#include "testbench/pages/fiscal-storage/fn.unloadarhive.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

#include "shared/BinUtils.h"
#include "shared/CodePages.h"
#include "shared/DriverError.h"
#include "testbench/fiscal-data/TLVParser.h"
#include "testbench/frame/untDriver.h"

// Within a block the tags are written in the order of these lists, not in the order the storage
// sent them, so reordering a list changes the exported bytes.
const QList<int> RegistrationTags = {1209, 1048, 1018, 1062, 1012, 1037, 1002, 1056, 1001, 1036,
                                     1290, 1013, 1021, 1203, 1009, 1187, 1060, 1117, 1017, 1046,
                                     1188, 1189, 1190, 1213, 1274, 1275, 1040, 1041, 1077};
// Built from RegistrationTags during static initialisation, which runs top to bottom within a
// source file, so that list has to stay above this one.
const QList<int> ChangeTags = RegistrationTags + QList<int>{1205, 1157};
const QList<int> OpenSessionTags = {1012, 1038, 1040, 1077};
const QList<int> CloseSessionTags = {1012, 1038, 1040, 1041, 1077};
const QList<int> ReceiptTags = {1012, 1054, 1228, 1245, 1246, 1055, 1020, 1031, 1081, 1215, 1216, 1217,
                                1102, 1103, 1104, 1105, 1106, 1107, 1040, 1041, 1077, 1059, 1192};
const QList<int> CloseTags = {1209, 1048, 1018, 1021, 1009, 1187, 1012, 1038, 1037, 1157, 1282, 1283, 1040, 1041, 1077};
const QList<int> SettlementsTags = {1012, 1097, 1098, 1040, 1077};
const QList<int> ItemTags = {1214, 1212, 1222, 1226, 1305, 1306, 1307, 1323, 1324, 1325, 1023, 1043};

namespace {

constexpr int TagItem = 1059;
constexpr int TagFFDVersion = 1209;
constexpr int TagAutonomous = 65021;
constexpr int TagOnline = 65022;
constexpr int TagConfirmation = 107;
constexpr int WholeRegistration = 65535;
constexpr int HeaderWidth = 30;

// The result of the last document request on this thread: tells a refused
// request from a document without the listed tags.
thread_local int g_requestCode = 0;

// One parser per thread and use: a parser's dictionary is costly to build,
// and Parse clears the tree before it reads.
TTLVParser &ReportParser()
{
    thread_local TTLVParser parser;
    return parser;
}

// Must not be the same object as ReportParser: ReadReport is still walking that parser's tree when
// it has an item rebuilt, and another Parse there would clear the tree under it.
TTLVParser &ItemParser()
{
    thread_local TTLVParser parser;
    return parser;
}

// Requests document n, then reads blocks until the driver returns a nonzero code or an empty
// block. The result is the selected tags with their heads, joined block by block. It is empty if
// the request was refused or no listed tag turned up; g_requestCode tells the two apart. The
// session is taken anew for each read and is not held while a block is parsed.
QByteArray ReadReport(TDriver &drv, int n, const QList<int> &tags, bool registration, bool items,
                      uint8_t *ffdVersion)
{
    {
        auto s = drv.session();
        drv.DocumentNumber = n;
        if (registration) {
            drv.RegistrationNumber = 1;
            drv.TagNumber = WholeRegistration;
            drv.RequestDocumentType = 1;
            g_requestCode = drv.FNRequestRegistrationTLV();
        } else {
            drv.RequestDocumentType = 0;
            g_requestCode = drv.FNRequestFiscalDocumentTLV();
        }
        if (g_requestCode != 0)
            return {};
    }
    TTLVParser &parser = ReportParser();
    QByteArray report;
    for (;;) {
        QByteArray block;
        {
            auto s = drv.session();
            if (drv.FNReadFiscalDocumentTLV() != 0)
                break;
            block = TextToAnsi(drv.TLVData);
        }
        if (block.isEmpty())
            break;
        parser.Parse(block);
        const TTLVTags &tree = parser.Items();
        for (int tag : tags) {
            const TTLVTag *found = tree.FindTag(tag);
            if (!found)
                continue;
            // GetBinData includes the 4-byte head. It is cut off here because Build1059Tag expects
            // the bare value and writes a new head with the length of the reduced item.
            if (items && tag == TagItem)
                report += Build1059Tag(found->GetBinData().mid(4), &ItemParser());
            else
                report += found->GetBinData();
            // Keeps the highest last byte seen, so a value of 2 after a 4 leaves 4. The caller's
            // variable is carried from document to document and has to start at 0.
            if (ffdVersion && tag == TagFFDVersion && !found->Data().isEmpty())
                *ffdVersion = std::max(*ffdVersion, uint8_t(found->Data().back()));
        }
    }
    return report;
}

// Copies bytes into a zero-filled text field, cut to its width.
template <std::size_t N>
void PutField(char (&field)[N], const QByteArray &bytes)
{
    // Adds no terminator: 16 bytes in the 16-byte FNNum fill it completely, while a shorter text
    // ends at the zeros already there. The struct must therefore be zeroed beforehand.
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(N, std::size_t(bytes.size())));
}

// A field's bytes up to its first zero byte.
template <std::size_t N>
QByteArray FieldBytes(const char (&field)[N])
{
    // The search stops at N, since a completely filled field has no zero byte to find.
    const void *zero = std::memchr(field, 0, N);
    return QByteArray(field, zero ? int(static_cast<const char *>(zero) - field) : int(N));
}

// Takes the session itself, so call it with none held; code and description are then read
// together.
QString DriverErrorText(TDriver &drv)
{
    auto s = drv.session();
    return QStringLiteral("%1, %2").arg(int(drv.ResultCode)).arg(QString(drv.ResultCodeDescription));
}

void SetStopped(TUploadOutcome &outcome, int document, const QString &error)
{
    outcome.Kind = TUploadOutcome::Stopped;
    outcome.Document = document;
    outcome.Error = error;
}

// The names add up but the error text is replaced, so if both files fail the text is that of the
// later one.
void AddNotWritten(TUploadOutcome &outcome, const QString &fileName, const QString &error)
{
    outcome.NotWritten << fileName;
    outcome.NotWrittenError = error;
}

} // namespace

// Tag 1012 with length 4 gives the bytes F4 03 04 00. The length check matters because the cast to
// 16 bits would otherwise wrap, and a reader would lose its place in everything that follows.
QByteArray TLVHead(int Tag, qsizetype Length)
{
    if (Length > 0xFFFF)
        throw ERecordTooLong(QStringLiteral("Тег %1: длина %2 байт больше 65535").arg(Tag).arg(Length));
    QByteArray head(4, '\0');
    qToLittleEndian(uint16_t(Tag), head.data());
    qToLittleEndian(uint16_t(Length), head.data() + 2);
    return head;
}

QByteArray ReportRegistry(TDriver &Drv, int DocumentNumber, uint8_t &FFDVersion)
{
    return ReadReport(Drv, DocumentNumber, RegistrationTags, true, false, &FFDVersion);
}

QByteArray ReportOpenSession(TDriver &Drv, int DocumentNumber)
{
    return ReadReport(Drv, DocumentNumber, OpenSessionTags, false, false, nullptr);
}

QByteArray ReportCashReceipt(TDriver &Drv, int DocumentNumber)
{
    // The only report that has its product items rebuilt, each cut down to ItemTags.
    return ReadReport(Drv, DocumentNumber, ReceiptTags, false, true, nullptr);
}

QByteArray ReportCloseSession(TDriver &Drv, int DocumentNumber)
{
    return ReadReport(Drv, DocumentNumber, CloseSessionTags, false, false, nullptr);
}

QByteArray ReportCloseFN(TDriver &Drv, int DocumentNumber)
{
    return ReadReport(Drv, DocumentNumber, CloseTags, false, false, nullptr);
}

QByteArray ReportChangeRegistryParams(TDriver &Drv, int DocumentNumber)
{
    return ReadReport(Drv, DocumentNumber, ChangeTags, false, false, nullptr);
}

QByteArray ReportStateOfSettlements(TDriver &Drv, int DocumentNumber)
{
    return ReadReport(Drv, DocumentNumber, SettlementsTags, false, false, nullptr);
}

// Without any listed tag the result is still a head of length 0, the bytes 23 04 00 00, so a
// receipt with such an item does not count as empty.
QByteArray Build1059Tag(const QByteArray &Value, TTLVParser *Parser)
{
    TTLVParser own;
    TTLVParser &parser = Parser ? *Parser : own;
    parser.Parse(Value);
    QByteArray item;
    for (int tag : ItemTags)
        if (const TTLVTag *found = parser.Items().FindTag(tag))
            item += found->GetBinData();
    return TLVHead(TagItem, item.size()) + item;
}

// The value has a fixed size of 46 bytes: 8 for the time, 16 for the INN and 22 for the sign,
// heads included. With its own head the confirmation takes 50 bytes.
QByteArray BuildTag107(TDriver &Drv, int DocumentNumber)
{
    // Fixed widths: the operator's INN fills 12 bytes, its fiscal sign 18.
    QByteArray inn = Drv.ReadTableStr(18, 1, 12).left(12);
    // A 10-digit INN gets two trailing spaces. The left(12) above keeps the pad count from going
    // negative, and the head below promises exactly 12 bytes.
    inn += QByteArray(12 - inn.size(), ' ');
    TDateTime when = 0;
    QByteArray sign;
    {
        auto s = Drv.session();
        Drv.DocumentNumber = DocumentNumber;
        if (Drv.FNGetOFDTicketByDocNumber() != 0)
            return {};
        when = double(Drv.Date) + double(Drv.Time);
        sign = TextToAnsi(Drv.FiscalSignOFD).left(18);
    }
    sign += QByteArray(18 - sign.size(), '\0');
    // Seconds from 1970-01-01 of the date and time as they are, no zone shift.
    const qint64 seconds = std::llround((when - 25569.0) * 86400.0);
    const QByteArray value = TLVHead(1012, 4) + IntToBin(seconds, 4) + TLVHead(1017, 12) + inn +
                             TLVHead(1078, 18) + sign;
    return TLVHead(TagConfirmation, value.size()) + value;
}

// zlib takes the length as a uInt, so a larger buffer is fed in pieces of at most 1 GiB; the
// running value makes the result the same as in one pass. An empty buffer gives 0.
uint32_t CalculateCRC32FromBuffer(const void *Data, qsizetype Size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *bytes = static_cast<const Bytef *>(Data);
    while (Size > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(Size, 1 << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        Size -= chunk;
    }
    return uint32_t(crc);
}

QByteArray StringToCP866Bytes(const QString &Text)
{
    return TextToCp866(Text);
}

QString CP866ToString(const QByteArray &Bytes)
{
    return Cp866ToText(Bytes);
}

QString GetLineWidth(const QString &Name, const QString &Value, int Width)
{
    // Pads but never cuts: "CRC32" at width 30 gets 25 spaces, while a longer name pushes its
    // value to the right.
    return Name.leftJustified(Width, QLatin1Char(' ')) + QStringLiteral(": ") + Value + QStringLiteral("\r\n");
}

// Expects the header as it goes into the file, with its numbers already little-endian, and
// converts them back for display.
QString TFNCHeader::ToString(const TFNCHeader &Header)
{
    QString text;
    const auto line = [&text](const QString &name, const QString &value) {
        text += GetLineWidth(name, value, HeaderWidth);
    };
    line(QStringLiteral("Наименование файла"), CP866ToString(FieldBytes(Header.FileName)));
    line(QStringLiteral("Программа выгрузки"), CP866ToString(FieldBytes(Header.ProgramName)));
    line(QStringLiteral("РНМ"), AnsiToText(FieldBytes(Header.KKTRegNum)));
    line(QStringLiteral("Номер ФН"), AnsiToText(FieldBytes(Header.FNNum)));
    line(QStringLiteral("Номер версии ФФД"), QString::number(Header.FFDVer));
    line(QStringLiteral("Количество смен"), QString::number(qFromLittleEndian(Header.SessionCount)));
    line(QStringLiteral("Количество ФД"), QString::number(qFromLittleEndian(Header.DocCount)));
    line(QStringLiteral("CRC32"), QString::number(qFromLittleEndian(Header.CheckSum)));
    text += QString(60, QLatin1Char('-')) + QStringLiteral("\r\n");
    return text;
}

TUploadOutcome UploadFNArhive(TDriver &Drv, const QString &FileName, const TUploadProgress &Progress)
{
    TUploadOutcome outcome;
    uint8_t ffdVersion = 0;
    QByteArray data;
    uint32_t sessionCount = 0;
    int last = 0;
    QString rnm;
    QString serial;
    int current = 0;
    try {
        // Each call's outputs are read under the driver's session; the
        // unit's Check runs outside it (it takes the driver's own lock).
        bool autonomous = false;
        int code = 0;
        {
            auto s = Drv.session();
            code = Drv.GetECRStatus();
        }
        Check(code);
        {
            auto s = Drv.session();
            code = Drv.FNGetFiscalizationResult();
            autonomous = (int(Drv.WorkMode) & 2) == 2;
            rnm = Trim2(Drv.KKTRegistrationNumber);
        }
        // The header is written even after a failure, so a number left over from a refused call
        // must not reach it. The serial and the last number below are taken only on success for
        // the same reason.
        if (code != 0)
            rnm.clear();
        Check(code);
        const int outerTag = autonomous ? TagAutonomous : TagOnline;
        {
            auto s = Drv.session();
            code = Drv.FNGetStatus();
            if (code == 0) {
                serial = Drv.SerialNumber;
                last = Drv.DocumentNumber;
            }
        }
        Check(code);
        // With no documents the loop is skipped, and the files hold just the header, its checksum
        // 0.
        for (int n = 1; n <= last; ++n) {
            current = n;
            int type = 0;
            {
                auto s = Drv.session();
                Drv.DocumentNumber = n;
                code = Drv.FNFindDocument();
                type = Drv.DocumentType;
            }
            Check(code);
            QByteArray report;
            bool handled = true;
            switch (type) {
            case 1: report = ReportRegistry(Drv, n, ffdVersion); break;
            case 2:
                ++sessionCount;
                report = ReportOpenSession(Drv, n);
                break;
            case 3: case 4: case 31: case 41: report = ReportCashReceipt(Drv, n); break;
            case 5: report = ReportCloseSession(Drv, n); break;
            case 6: report = ReportCloseFN(Drv, n); break;
            case 11: report = ReportChangeRegistryParams(Drv, n); break;
            case 21: report = ReportStateOfSettlements(Drv, n); break;
            // Other types add no record and do not stop the export, though progress is still
            // reported for them.
            default: handled = false; break;
            }
            if (handled) {
                // Leaves before any file is opened, dropping the records gathered so far. After a
                // refused request no other driver call was made here, so the driver's error text
                // still belongs to it.
                if (report.isEmpty()) {
                    outcome.Kind = TUploadOutcome::NoFiles;
                    outcome.Document = n;
                    outcome.Error = g_requestCode != 0 ? QStringLiteral("запрос документа отклонен (%1)")
                                                             .arg(DriverErrorText(Drv))
                                                       : QStringLiteral("в документе нет ни одного тега отчета");
                    return outcome;
                }
                QByteArray record = report;
                // Types 1 and 11 get one more level. A 200-byte registration report becomes 204
                // bytes under tag 1 and 208 under tag 101; when not autonomous, the 50-byte
                // confirmation follows it as a sibling, and the outer head makes 262.
                if (type == 1 || type == 11)
                    record = TLVHead(type, record.size()) + record;
                record = TLVHead(100 + type, record.size()) + record;
                if (!autonomous)
                    record += BuildTag107(Drv, n);
                record = TLVHead(outerTag, record.size()) + record;
                // The buffer grows only by finished records, so an exception while one is being
                // built, such as ERecordTooLong, leaves no partial record in the files.
                data += record;
            }
            if (Progress)
                Progress(n, last);
        }
    } catch (const EAbort &) {
        // For an EAbort the text comes from the driver, while the handlers below use the
        // exception's own message.
        SetStopped(outcome, current, DriverErrorText(Drv));
    } catch (const Exception &e) {
        SetStopped(outcome, current, e.Message());
    } catch (const std::exception &e) {
        SetStopped(outcome, current, QString::fromUtf8(e.what()));
    }

    TFNCHeader header;
    // PutField relies on these zeros to end the shorter texts.
    std::memset(&header, 0, sizeof(header));
    PutField(header.FileName, StringToCP866Bytes(QStringLiteral("Отчет о считывании ФД")));
    PutField(header.ProgramName, StringToCP866Bytes(QStringLiteral("Ostrevan")));
    PutField(header.KKTRegNum, StringToCP866Bytes(rnm));
    PutField(header.FNNum, StringToCP866Bytes(serial));
    header.FFDVer = ffdVersion;
    header.SessionCount = qToLittleEndian(sessionCount);
    header.DocCount = qToLittleEndian(uint32_t(last));
    header.CheckSum = qToLittleEndian(CalculateCRC32FromBuffer(data.constData(), data.size()));

    const QString fncName = FileName + QStringLiteral(".fnc");
    QFile fnc(fncName);
    // Comparing the written sizes catches short writes as well as errors. A failure here does not
    // keep the text file from being tried.
    const bool written = fnc.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         fnc.write(reinterpret_cast<const char *>(&header), sizeof(header)) == qint64(sizeof(header)) &&
                         fnc.write(data) == data.size() && fnc.flush(); // a full disk shows only here
    fnc.close();
    if (!written)
        AddNotWritten(outcome, fncName, fnc.errorString());

    const QString txtName = FileName + QStringLiteral(".txt");
    try {
        TTLVParser parser;
        // The text is made by parsing the exported bytes again, so it shows what the records hold
        // and not a separate reading of the storage.
        parser.Parse(data);
        const QString text = TFNCHeader::ToString(header) + parser.Items().GetText2(true, QString());
        QFile txt(txtName);
        const QByteArray bytes = TextToAnsiFile(text);
        if (!txt.open(QIODevice::WriteOnly | QIODevice::Truncate) || txt.write(bytes) != bytes.size() || !txt.flush())
            AddNotWritten(outcome, txtName, txt.errorString());
    } catch (const Exception &e) {
        AddNotWritten(outcome, txtName, e.Message());
    }
    return outcome;
}
