/*
 * Emulates a fiscal storage in memory: a list of numbered documents, each kept as one TLV record,
 * with flags for the life state, the shift and the operator's tickets. Execute sends a driver
 * operation to its handler. Reports pass through Begin, which allows one open document at a time,
 * and then AddDocument, which appends the record and closes it. Queries parse the stored records
 * back into the driver's state. At the end the register connects its printing, mode and clock to
 * the storage, and RunFiscalStorage brings the shift in step before it passes an operation on.
 */
#include "kelvo/emulator/EmulatedFiscalStorage.h"

#include <QDateTime>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "kelvo/emulator/EmulatedReceipt.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "kelvo/emulator/TlvBytes.h"
#include "shared/CodePages.h"

namespace {

// Result codes: the storage's own errors pass through as the device's.
enum : int {
    E_FS_STATE = 2,    // another state of the storage
    E_FS_NODATA = 8,   // no such data
    E_PARAM = 51,
    E_MODE = 115,      // the register's shift is in the wrong state
};

// Document types, find-document coding, and the status coding of the open one.
enum : int {
    DOC_REGISTRATION = 1, DOC_OPEN_SESSION = 2, DOC_RECEIPT = 3, DOC_CLOSE_SESSION = 5,
    DOC_CLOSE_FISCAL = 6, DOC_REREGISTRATION = 11, DOC_CALC_STATE = 21, DOC_CORRECTION = 31,
};
// FCurrentDocument holds one of these between a begin operation and its report. RunFiscalStorage
// compares it with the plain numbers 0 and 8, so a change here must be made there too.
enum : int {
    OPEN_NONE = 0, OPEN_SESSION = 2, OPEN_CLOSE_SESSION = 8, OPEN_CLOSE_FISCAL = 16, OPEN_CALC_STATE = 23,
};

// Tags of the documents.
enum : int {
    TAG_DATETIME = 1012, TAG_NUMBER = 1040, TAG_SIGN = 1077, TAG_INN = 1018, TAG_INN_OFD = 1017,
    TAG_RNM = 1037, TAG_FN = 1041, TAG_TAX = 1062, TAG_SESSION = 1038, TAG_RECEIPT = 1042,
    TAG_OPERATION = 1054, TAG_TOTAL = 1020, TAG_UNCONFIRMED = 1097, TAG_FIRST_UNCONFIRMED = 1098,
    TAG_REASON = 1101, TAG_REASON_EX = 1205,
};

// Tags of a receipt beyond its number, shift, kind and total.
enum : int {
    TAG_CASH = 1031, TAG_ELECTRONIC = 1081, TAG_ADVANCE = 1215, TAG_CREDIT = 1216, TAG_COUNTER = 1217,
    TAG_CORRECTION_TYPE = 1173,
    TAG_TAX_SYSTEM = 1055, TAG_VAT_FIRST = 1102, // 1102 to 1107: the VAT sums of lines 1 to 6
    TAG_ITEM = 1059, TAG_ITEM_NAME = 1030, TAG_ITEM_PRICE = 1079, TAG_ITEM_QUANTITY = 1023,
    TAG_ITEM_VAT = 1199, TAG_ITEM_METHOD = 1214, TAG_ITEM_SUBJECT = 1212, TAG_ITEM_SUM = 1043,
    TAG_ITEM_MEASURE = 2108, TAG_ITEM_VAT_SUM = 1200, TAG_FRACTION = 1291, TAG_NUMERATOR = 1293,
    TAG_DENOMINATOR = 1294,
};

// The work-mode bits 0-5 and extended bits 0-3 and the tag that carries each.
const int WorkModeTags[] = {1056, 1002, 1001, 1109, 1110, 1108};
// The place in the array is the bit number. AddRegistration writes and ReadModes reads by that
// index, so reordering either array changes the meaning of documents already stored.
const int WorkModeExTags[] = {1207, 1193, 1126, 1221};
// The newer modes share one bit field: extended bits 4-7 as its bits 0-3,
// work-mode bits 6 and 7 as its bits 4 and 5.
constexpr int TAG_CONDITIONS = 1290;

// Example: workMode 0x40 and workModeEx 0x30 give 0x13, with 3 from the extended bits and 0x10
// from work-mode bit 6. ReadModes splits 0x13 back into the same two values.
uint32_t Conditions(int workMode, int workModeEx)
{
    return uint32_t((workModeEx >> 4) & 0x0F) | uint32_t(((workMode >> 6) & 0x03) << 4);
}

constexpr int TotalRegistrations = 30;
constexpr int Total5YearResource = 250000;
constexpr int Free30DayKb = 512;
constexpr TDateTime UnixEpoch = 25569.0; // 1970-01-01 in days since 1899-12-30

// ---- a tiny TLV writer and reader ----

QByteArray TlvByte(int tag, int value) { return Tlv(tag, Le(uint8_t(value), 1)); }
QByteArray TlvU32(int tag, uint32_t value) { return Tlv(tag, Le(value, 4)); }
QByteArray TlvText(int tag, const QString &value) { return Tlv(tag, TextToCp866(value)); }

// Rounds to the nearest second, because a time of day as a fraction in a double is rarely exact
// and cutting it off could lose a second.
uint32_t ToUnix(TDateTime value)
{
    return uint32_t(std::llround((value - UnixEpoch) * 86400.0));
}

TDateTime FromUnix(uint32_t seconds)
{
    return UnixEpoch + double(seconds) / 86400.0;
}

QByteArray TlvTime(int tag, TDateTime value) { return TlvU32(tag, ToUnix(value)); }

// A VLN: the amount in kopecks in as few bytes as it needs.
QByteArray TlvVln(int tag, int64_t kopecks)
{
    return Tlv(tag, ShortLe(uint64_t(kopecks)));
}

// An FVLN: the count of decimals (at most 6, as few as give the value), then
// the scaled value.
QByteArray TlvFvln(int tag, double value)
{
    // Multiplies by ten until the value is whole within the tolerance: 0.25 becomes 2.5, then 25,
    // stored as 2 decimals and 25. One third never gets there and stops at 6 decimals with 333333.
    int decimals = 0;
    double scaled = value;
    while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, std::fabs(scaled))) {
        ++decimals;
        scaled *= 10;
    }
    return Tlv(tag, QByteArray(1, char(decimals)) + ShortLe(uint64_t(std::llround(scaled))));
}

// The 6 bytes of the fiscal sign tag: two zero bytes, then the sign, high byte first.
QByteArray SignBytes(uint32_t sign)
{
    // Sign 0x01020304 gives 00 00 01 02 03 04. The number tags are low byte first, so this value
    // can't be read with FromLe; TagValueText has its own case for it.
    QByteArray b(2, char(0));
    for (int i = 3; i >= 0; --i)
        b.append(char((sign >> (8 * i)) & 0xFF));
    return b;
}

// The tags directly inside a document's STLV.
QMap<int, QByteArray> ReadTags(const QByteArray &document)
{
    // A repeated tag keeps its last value, so of several receipt items only the last is in the
    // map. Structures are not entered: their value stays as raw bytes.
    QMap<int, QByteArray> tags;
    int pos = 4; // the document's own tag and length
    while (pos + 4 <= document.size()) {
        const int tag = int(FromLe(document.mid(pos, 2)));
        const int len = int(FromLe(document.mid(pos + 2, 2)));
        // A length that runs past the end stops the reading; the tags found before it are kept.
        if (pos + 4 + len > document.size())
            break;
        tags.insert(tag, document.mid(pos + 4, len));
        pos += 4 + len;
    }
    return tags;
}

// WorkMode and WorkModeEx from a registration's tags.
void ReadModes(const QMap<int, QByteArray> &tags, KelvoState &state)
{
    auto bit = [&](int tag) { return FromLe(tags.value(tag)) ? 1 : 0; };
    int mode = 0;
    for (int i = 0; i < 6; ++i)
        mode |= bit(WorkModeTags[i]) << i;
    int modeEx = 0;
    for (int i = 0; i < 4; ++i)
        modeEx |= bit(WorkModeExTags[i]) << i;
    const int conditions = int(FromLe(tags.value(TAG_CONDITIONS)));
    state.WorkMode = mode | (((conditions >> 4) & 0x03) << 6);
    state.WorkModeEx = modeEx | ((conditions & 0x0F) << 4);
}

TDateTime ToDateTime(const QDate &date, const QTime &time)
{
    return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

// The whole days go to date and the fraction of a day to time: 2.75 gives 2 and 0.75, which is
// 18:00.
void SplitDateTime(TDateTime value, TDateTime &date, TDateTime &time)
{
    date = std::floor(value);
    time = value - date;
}

} // namespace

EmulatedFiscalStorage::EmulatedFiscalStorage() : FSerial(QStringLiteral("9999078900012345")) {}

// Uses Clock when one is set, else the system's local time. Milliseconds are dropped, as the time
// tag holds whole seconds.
TDateTime EmulatedFiscalStorage::Now() const
{
    const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
    const QTime t = now.time();
    return ToDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

// Documents enter FDocuments here and nowhere else. The returned reference points into that list,
// so it holds only until the list next changes; callers read what they need from it before they
// add another document.
const FiscalDocument &EmulatedFiscalStorage::AddDocument(int type, const QByteArray &body, TDateTime when)
{
    FiscalDocument doc;
    doc.type = type;
    // One more than the last number, and 1 again after Reset has cleared the list. Document relies
    // on these numbers having no gaps.
    doc.number = FDocuments.isEmpty() ? 1 : FDocuments.last().number + 1;
    // The trip through whole seconds makes the field equal to what the time tag in the record
    // gives back.
    doc.dateTime = FromUnix(ToUnix(when));
    // The product is taken before the xor. The sign depends on the number and the second alone, so
    // a fixed clock gives repeatable signs; type and contents do not enter into it.
    doc.fiscalSign = doc.number * 2654435761u ^ ToUnix(when);
    // Each record opens with time, number, sign and storage serial, and the caller's tags follow.
    // A tag repeated in body would replace these in ReadTags.
    doc.tlv = Tlv(type, TlvTime(TAG_DATETIME, when) + TlvU32(TAG_NUMBER, doc.number)
                            + Tlv(TAG_SIGN, SignBytes(doc.fiscalSign)) + TlvText(TAG_FN, FSerial) + body);
    FDocuments.append(doc);
    // Adding a document ends whatever Begin had opened, so the report handlers do not clear it
    // themselves.
    FCurrentDocument = OPEN_NONE;
    // With the operator link on, this document and those still waiting before it get their tickets
    // at once, so nothing stays unconfirmed after an add.
    if (FOperatorLink)
        ReceiveTickets(doc.number);
    return FDocuments.last();
}

// A receipt with number, shift, kind and total only. The counter is raised first, and as
// OpenSession sets it to 0, the first receipt of a shift is number 1. Whether a shift is open is
// for the caller to check.
const FiscalDocument &EmulatedFiscalStorage::AddReceipt(int operationType, int64_t kopecks)
{
    ++FReceiptNumber;
    return AddDocument(DOC_RECEIPT,
                       TlvU32(TAG_RECEIPT, uint32_t(FReceiptNumber)) + TlvU32(TAG_SESSION, uint32_t(FSessionNumber))
                           + TlvByte(TAG_OPERATION, operationType) + TlvVln(TAG_TOTAL, kopecks),
                       Now());
}

// Builds the full receipt from its items and the closing sums. Corrections made this way share the
// receipt counter with ordinary receipts and differ in document type.
const FiscalDocument &EmulatedFiscalStorage::AddReceipt(const EmulatedReceipt &receipt, const ReceiptClosing &closing)
{
    ++FReceiptNumber;
    QByteArray body = TlvU32(TAG_RECEIPT, uint32_t(FReceiptNumber)) + TlvU32(TAG_SESSION, uint32_t(FSessionNumber))
                      + TlvByte(TAG_OPERATION, receipt.operationType) + TlvVln(TAG_TOTAL, closing.total);
    const QPair<int, int64_t> payments[] = {{TAG_CASH, closing.payments[1]},
                                            {TAG_ELECTRONIC, closing.Electronic()},
                                            {TAG_ADVANCE, closing.payments[14]},
                                            {TAG_CREDIT, closing.payments[15]},
                                            {TAG_COUNTER, closing.payments[16]}};
    for (const auto &[tag, kopecks] : payments)
        body += TlvVln(tag, kopecks);
    // The format has tags for the first six VAT sums only.
    for (int n = 1; n <= std::min(closing.vatCount, 6); ++n)
        if (closing.vat[n] != 0)
            body += TlvVln(TAG_VAT_FIRST + n - 1, closing.vat[n]);
    body += TlvByte(TAG_TAX_SYSTEM, closing.taxType);
    for (const ReceiptItem &item : receipt.items) {
        QByteArray tags = TlvText(TAG_ITEM_NAME, item.name) + TlvVln(TAG_ITEM_PRICE, item.price);
        // An item sold in parts carries a nested numerator and denominator instead of the quantity
        // tag, never both.
        if (item.divisional)
            tags += Tlv(TAG_FRACTION, TlvVln(TAG_NUMERATOR, item.numerator) + TlvVln(TAG_DENOMINATOR, item.denominator));
        else
            tags += TlvFvln(TAG_ITEM_QUANTITY, item.quantity);
        tags += TlvByte(TAG_ITEM_VAT, VatRateCode(item.tax)) + TlvByte(TAG_ITEM_METHOD, item.method)
                + TlvByte(TAG_ITEM_SUBJECT, item.subject) + TlvVln(TAG_ITEM_SUM, item.sum)
                + TlvByte(TAG_ITEM_MEASURE, item.measure);
        if (item.hasTaxSum)
            tags += TlvVln(TAG_ITEM_VAT_SUM, item.taxSum);
        // item.tags holds ready TLV bytes that go inside the item's structure; receipt.tags,
        // appended after the loop, goes to the document's top level.
        body += Tlv(TAG_ITEM, tags + item.tags);
    }
    body += receipt.tags;
    // The type decides the title DocumentText gives and how the document is classed later; the
    // body is built the same way for both.
    return AddDocument(receipt.correction ? DOC_CORRECTION : DOC_RECEIPT, body, Now());
}

const FiscalDocument &EmulatedFiscalStorage::AddCorrection(const EmulatedReceipt &receipt,
                                                            const CorrectionClosing &closing)
{
    // Corrections take their number from the same counter as receipts, so the two are numbered
    // together within a shift.
    ++FReceiptNumber;
    QByteArray body = TlvU32(TAG_RECEIPT, uint32_t(FReceiptNumber)) + TlvU32(TAG_SESSION, uint32_t(FSessionNumber))
                      + TlvByte(TAG_OPERATION, closing.calculationSign) + TlvVln(TAG_TOTAL, closing.summ[1]);
    // Sums 2 to 12 have tags of their own; 13 to 18 are kept by the register only.
    static const int sumTags[] = {0, 0, TAG_CASH, TAG_ELECTRONIC, TAG_ADVANCE, TAG_CREDIT, TAG_COUNTER,
                                  TAG_VAT_FIRST, 1103, 1104, 1105, 1106, 1107};
    // Sum n takes the tag at place n: 2 is cash, 7 is tag 1102 and 12 is tag 1107. Places 0 and 1
    // are filler, since sum 1 is already written as the total. Zero sums are written too.
    for (int n = 2; n <= std::min(closing.count, 12); ++n)
        body += TlvVln(sumTags[n], closing.summ[n]);
    // A negative type means none was given, while 0 is a real value and is written. The tax system
    // below differs: there 0 also counts as not given.
    if (closing.correctionType >= 0)
        body += TlvByte(TAG_CORRECTION_TYPE, closing.correctionType);
    if (closing.taxType > 0)
        body += TlvByte(TAG_TAX_SYSTEM, closing.taxType);
    body += receipt.tags;
    return AddDocument(DOC_CORRECTION, body, Now());
}

// Stores the work modes as separate tags, one per bit, with the newer bits packed into
// TAG_CONDITIONS. ReadModes puts the two numbers together again for the queries.
const FiscalDocument &EmulatedFiscalStorage::AddRegistration(const FiscalRegistration &data, bool reregistration)
{
    QByteArray body = TlvText(TAG_INN, data.inn) + TlvText(TAG_RNM, data.rnm) + TlvText(TAG_INN_OFD, data.innOfd)
                      + TlvByte(TAG_TAX, data.taxType);
    // A bit that is off is written as 0, not left out. FindDocument depends on this: it takes the
    // presence of the first mode tag as a sign that the set is there.
    for (int bit = 0; bit < 6; ++bit)
        body += TlvByte(WorkModeTags[bit], (data.workMode >> bit) & 1);
    for (int bit = 0; bit < 4; ++bit)
        body += TlvByte(WorkModeExTags[bit], (data.workModeEx >> bit) & 1);
    body += TlvU32(TAG_CONDITIONS, Conditions(data.workMode, data.workModeEx));
    if (reregistration)
        body += TlvByte(TAG_REASON, data.reasonCode) + TlvU32(TAG_REASON_EX, data.reasonCodeEx);
    const FiscalDocument &doc = AddDocument(reregistration ? DOC_REREGISTRATION : DOC_REGISTRATION, body, Now());
    // A re-registration leaves the date alone, so the expiry time keeps counting from the
    // registration.
    if (!reregistration)
        FRegistrationDate = doc.dateTime;
    // Assigned as a whole, so life flags other than these two are dropped. From here
    // FiscalModeOpen is true and shifts can be opened.
    FLifeState = FS_LIFE_CONFIGURED | FS_LIFE_FISCAL_OPEN;
    // Counts registrations and re-registrations alike; FNGetExpirationTime subtracts this from the
    // allowed total.
    ++FRegistrations;
    return doc;
}

const FiscalDocument *EmulatedFiscalStorage::Document(uint32_t number) const
{
    // Numbers run from 1 without gaps; the scan stays for anything else.
    if (number >= 1 && number <= uint32_t(FDocuments.size()) && FDocuments[number - 1].number == number)
        return &FDocuments[number - 1];
    // Number 0 and a negative driver number, which the cast makes very large, match nothing and
    // end in null. The pointer returned refers into FDocuments and does not outlive a change to
    // it.
    for (const FiscalDocument &d : FDocuments)
        if (d.number == number)
            return &d;
    return nullptr;
}

// Gives tickets to documents without one, up to and including number upTo; 0 means no limit.
// Documents that have a ticket keep its time and sign.
void EmulatedFiscalStorage::ReceiveTickets(uint32_t upTo)
{
    for (FiscalDocument &d : FDocuments) {
        if (d.ticket || (upTo != 0 && d.number > upTo))
            continue;
        d.ticket = true;
        // The ticket is dated one minute after the document, whatever the clock says now.
        d.ticketTime = d.dateTime + 60.0 / 86400.0;
        d.ofdSign.clear();
        // Byte i is byte i mod 4 of the fiscal sign, low byte first, plus 17 times i, cut to 8
        // bits. Sign 0x01020304 starts with 04, then 03 + 11 hex = 14, and at i = 4 it is 04 + 44
        // hex = 48.
        for (int i = 0; i < 18; ++i)
            d.ofdSign.append(char((d.fiscalSign >> (i % 4 * 8)) + i * 17));
    }
    // Once the fiscal mode is closed, the last missing ticket completes the life state.
    // CloseFiscalMode makes the same test for the case where nothing was waiting.
    if ((FLifeState & FS_LIFE_FISCAL_CLOSED) && !FirstUnconfirmed())
        FLifeState |= FS_LIFE_DATA_SENT;
}

// Only stores the values; FNGetKMServerExchangeStatus hands them out unchanged, with the fill
// percentage in FreeMemorySize.
void EmulatedFiscalStorage::SetNotifications(int state, int count, int number, TDateTime dateTime, int fillPercent)
{
    FMessageState = state;
    FMessageCount = count;
    FMessageNumber = number;
    FMessageDate = dateTime;
    FNotificationFill = fillPercent;
}

// The list is in number order, so the first without a ticket is the oldest one waiting. Null means
// everything is confirmed.
const FiscalDocument *EmulatedFiscalStorage::FirstUnconfirmed() const
{
    for (const FiscalDocument &d : FDocuments)
        if (!d.ticket)
            return &d;
    return nullptr;
}

int EmulatedFiscalStorage::UnconfirmedCount() const
{
    int n = 0;
    for (const FiscalDocument &d : FDocuments)
        n += !d.ticket;
    return n;
}

// False before a registration and after Reset, which leaves the configured flag alone, and false
// again once CloseFiscalMode has run.
bool EmulatedFiscalStorage::FiscalModeOpen() const
{
    return (FLifeState & FS_LIFE_FISCAL_OPEN) && !(FLifeState & FS_LIFE_FISCAL_CLOSED);
}

// Beginning the same kind twice is allowed, so OpenSession can follow FNBeginOpenSession or run
// without it. Another kind is refused: with 2 open, 8 gives E_FS_STATE until the document is added
// or cancelled.
int EmulatedFiscalStorage::Begin(int statusDocument)
{
    if (FCurrentDocument != OPEN_NONE && FCurrentDocument != statusDocument)
        return E_FS_STATE;
    FCurrentDocument = statusDocument;
    return 0;
}

void EmulatedFiscalStorage::PrintHead(const QString &title, const FiscalDocument &doc)
{
    // Print is a callback that may not be set; a storage without one makes its documents silently.
    if (!Print)
        return;
    Print(title);
    Print(QStringLiteral("ФН: %1").arg(FSerial));
    Print(QStringLiteral("ФД: %1").arg(doc.number));
    Print(QStringLiteral("ФП: %1").arg(doc.fiscalSign));
}

// Hands out what the last key update in RawAnswer left behind.
void EmulatedFiscalStorage::KeyUpdateState(KelvoState &state) const
{
    state.UpdateKeysResultCode = FKeysResultCode;
    state.UpdateKeysStatus = int(FKeysStatus);
}

// Returns nullopt for an operation the storage does not know, as opposed to an error code for one
// it refuses. A handler writes just the fields of its own answer, so other fields of state keep
// the caller's values.
std::optional<int> EmulatedFiscalStorage::Execute(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::FNGetStatus:
        state.FNLifeState = FLifeState;
        state.FNCurrentDocument = FCurrentDocument;
        state.FNDocumentData = 0;
        state.FNSessionState = FSessionOpen ? 1 : 0;
        state.FNWarningFlags = FWarningFlags;
        // An empty storage reports date and time 0 and, below, document number 0.
        SplitDateTime(FDocuments.isEmpty() ? 0.0 : FDocuments.last().dateTime, state.Date, state.Time);
        state.SerialNumber = FSerial;
        state.DocumentNumber = FDocuments.isEmpty() ? 0 : int(FDocuments.last().number);
        return 0;
    case KelvoOp::FNGetSerial:
        state.SerialNumber = FSerial;
        return 0;
    case KelvoOp::FNGetExpirationTime: {
        TDateTime expires = 0;
        // Expiry is 15 calendar months after the registration day, and 0 when there is none.
        // addMonths falls back to the last day of a shorter month: 31 August leads to 30 November
        // of the next year.
        if (FRegistrations > 0) {
            const QDate registered = QDate(1899, 12, 30).addDays(qint64(std::floor(FRegistrationDate)));
            expires = double(QDate(1899, 12, 30).daysTo(registered.addMonths(15)));
        }
        state.Date = expires;
        state.FreeRegistration = TotalRegistrations - FRegistrations;
        state.RegistrationNumber = FRegistrations;
        return 0;
    }
    case KelvoOp::FNGetVersion:
        state.FNSoftVersion = QStringLiteral("fn emu v 1.5.0");
        state.FNSoftType = FSoftType;
        return 0;
    case KelvoOp::FNGetImplementation:
        state.FNImplementation = QStringLiteral("ФН-1.2 исп. Э");
        return 0;
    case KelvoOp::FNGetDocumentSize: {
        // The size is that of the next record to be sent, with its own tag and length; 0 when
        // nothing waits.
        const FiscalDocument *first = FirstUnconfirmed();
        state.DocumentSize = first ? int(first->tlv.size()) : 0;
        state.NotificationSize = 0;
        return 0;
    }
    case KelvoOp::FNGetOSUSupportStatus:
        state.FNOSUSupportStatus = FOSUStatus;
        return 0;
    // Number 0 asks Registration for the latest one.
    case KelvoOp::FNGetFiscalizationResult: return RegistrationResult(state, 0);
    case KelvoOp::FNGetFiscalizationResultByNumber:
        // Numbers below 1 name no registration.
        if (state.RegistrationNumber < 1)
            return E_FS_NODATA;
        return RegistrationResult(state, state.RegistrationNumber);
    case KelvoOp::FNGetDocumentAsString: return DocumentAsString(state);
    case KelvoOp::FNRequestRegistrationTLV: return RegistrationTlv(state);
    case KelvoOp::FNGetFreeMemoryResource:
        // Each stored document uses up one unit: after three documents 249997 are left. The 30-day
        // resource does not shrink.
        state.FN5YearResource = Total5YearResource - int(FDocuments.size());
        state.FN30DayResource = Free30DayKb;
        state.FNMarkingFillPercentage = FMarkingFill;
        return 0;
    case KelvoOp::FNGetCurrentSessionParams:
        state.SessionNumber = FSessionNumber;
        state.FNSessionState = FSessionOpen ? 1 : 0;
        state.ReceiptNumber = FReceiptNumber;
        return 0;
    case KelvoOp::FNFindDocument: return FindDocument(state);
    case KelvoOp::FNReadFiscalBarcode: return ReadFiscalBarcode(state);
    case KelvoOp::FNResetState: return Reset(state);
    case KelvoOp::FNCancelDocument:
        // Through RunFiscalStorage this refusal is not met, because with nothing open the register
        // returns nullopt before it gets here.
        if (FCurrentDocument == OPEN_NONE)
            return E_FS_STATE;
        FCurrentDocument = OPEN_NONE;
        return 0;
    // The begin operations only mark the document as open. The shift and the document itself
    // change in the second step, OpenSession for this one.
    case KelvoOp::FNBeginOpenSession:
        if (!FiscalModeOpen() || FSessionOpen)
            return E_FS_STATE;
        return Begin(OPEN_SESSION);
    case KelvoOp::OpenSession: return OpenSession(state);
    case KelvoOp::FNBeginCloseSession:
        if (!FiscalModeOpen() || !FSessionOpen)
            return E_FS_STATE;
        return Begin(OPEN_CLOSE_SESSION);
    case KelvoOp::PrintReportWithCleaning: return CloseSession(state);
    // The fiscal mode can be closed only between shifts; CloseFiscalMode repeats the test because
    // it may run without this step.
    case KelvoOp::FNBeginCloseFiscalMode:
        if (!FiscalModeOpen() || FSessionOpen)
            return E_FS_STATE;
        return Begin(OPEN_CLOSE_FISCAL);
    case KelvoOp::FNCloseFiscalMode: return CloseFiscalMode(state);
    // Unlike the other begin operations, this one does not look at the shift.
    case KelvoOp::FNBeginCalculationStateReport:
        if (!FiscalModeOpen())
            return E_FS_STATE;
        return Begin(OPEN_CALC_STATE);
    case KelvoOp::FNBuildCalculationStateReport: return CalculationStateReport(state);
    case KelvoOp::FNCountersSync:
        return 0; // the registers follow the storage's counters already
    case KelvoOp::FNGetInfoExchangeStatus: return InfoExchangeStatus(state);
    case KelvoOp::FNGetUnconfirmedDocCount:
        state.DocumentCount = UnconfirmedCount();
        return 0;
    case KelvoOp::FNGetOFDTicketByDocNumber: return Ticket(state);
    case KelvoOp::FNPrintOperatorConfirm: return PrintOperatorConfirm(state);
    case KelvoOp::FNGetKMServerExchangeStatus:
        state.MessageState = FMessageState;
        state.MessageCount = FMessageCount;
        state.MessageNumber = FMessageNumber;
        SplitDateTime(FMessageDate, state.Date, state.Time);
        state.FreeMemorySize = FNotificationFill;
        return 0;
    default:
        return std::nullopt;
    }
}

// Fills in only what the document has tags for; the other fields keep what the caller passed in. A
// caller that must not mix old values with found ones passes a fresh state, as ReceiptDatabase
// does.
int EmulatedFiscalStorage::FindDocument(KelvoState &state)
{
    const FiscalDocument *doc = Document(uint32_t(state.DocumentNumber));
    if (!doc)
        return E_FS_NODATA;
    state.DocumentType = doc->type;
    state.OFDTicketReceived = doc->ticket;
    SplitDateTime(doc->dateTime, state.Date, state.Time);
    state.DocumentNumber = int(doc->number);
    // A sign above 2147483647 turns negative as an int; the string keeps the full unsigned number.
    state.FiscalSign = int(doc->fiscalSign);
    state.FiscalSignAsString = QString::number(doc->fiscalSign);

    const QMap<int, QByteArray> tags = ReadTags(doc->tlv);
    auto text = [&](int tag) { return Cp866ToText(tags.value(tag)); };
    auto number = [&](int tag) { return int(FromLe(tags.value(tag))); };
    if (tags.contains(TAG_INN))
        state.INN = text(TAG_INN);
    if (tags.contains(TAG_INN_OFD))
        state.INNOFD = text(TAG_INN_OFD);
    if (tags.contains(TAG_RNM))
        state.KKTRegistrationNumber = text(TAG_RNM);
    if (tags.contains(TAG_TAX))
        state.TaxType = number(TAG_TAX);
    if (tags.contains(WorkModeTags[0])) {
        ReadModes(tags, state);
    }
    if (tags.contains(TAG_REASON))
        state.RegistrationReasonCode = number(TAG_REASON);
    if (tags.contains(TAG_REASON_EX))
        state.RegistrationReasonCodeEx = number(TAG_REASON_EX);
    if (tags.contains(TAG_SESSION))
        state.SessionNumber = number(TAG_SESSION);
    if (tags.contains(TAG_OPERATION))
        state.OperationType = number(TAG_OPERATION);
    // The tag holds kopecks and the raw Currency unit is a hundredth of that: 12305 becomes
    // 1230500, or 123.05.
    if (tags.contains(TAG_TOTAL))
        state.Summ1 = Currency::FromRaw(int64_t(FromLe(tags.value(TAG_TOTAL))) * 100);
    if (tags.contains(TAG_UNCONFIRMED))
        state.DocumentCount = number(TAG_UNCONFIRMED);
    if (tags.contains(TAG_FIRST_UNCONFIRMED)) {
        const uint32_t seconds = uint32_t(FromLe(tags.value(TAG_FIRST_UNCONFIRMED)));
        // Zero seconds is how CalculationStateReport writes that nothing was waiting; it becomes
        // an empty date here instead of the first day of 1970.
        SplitDateTime(seconds ? FromUnix(seconds) : 0.0, state.Date2, state.Time2);
    }
    return 0;
}

// Counts registrations and re-registrations together from 1, in the order they were made; 0 gives
// the latest. A negative or too large number gives null. Callers whose request may not mean
// "latest" must refuse 0 themselves.
const FiscalDocument *EmulatedFiscalStorage::Registration(int n) const
{
    const FiscalDocument *last = nullptr;
    int count = 0;
    for (const FiscalDocument &d : FDocuments) {
        if (d.type != DOC_REGISTRATION && d.type != DOC_REREGISTRATION)
            continue;
        last = &d;
        if (++count == n)
            return &d;
    }
    return n == 0 ? last : nullptr;
}

// In contrast to FindDocument, each field is set even when its tag is absent, so after a plain
// registration no reason code is left over from an earlier query.
int EmulatedFiscalStorage::RegistrationResult(KelvoState &state, int n)
{
    const FiscalDocument *doc = Registration(n);
    if (!doc)
        return E_FS_NODATA;
    const QMap<int, QByteArray> tags = ReadTags(doc->tlv);
    auto number = [&](int tag) { return int(FromLe(tags.value(tag))); };
    state.INN = Cp866ToText(tags.value(TAG_INN));
    state.INNOFD = Cp866ToText(tags.value(TAG_INN_OFD));
    state.KKTRegistrationNumber = Cp866ToText(tags.value(TAG_RNM));
    state.TaxType = number(TAG_TAX);
    ReadModes(tags, state);
    SplitDateTime(doc->dateTime, state.Date, state.Time);
    state.RegistrationReasonCode = number(TAG_REASON);
    state.RegistrationReasonCodeEx = number(TAG_REASON_EX);
    state.DocumentNumber = int(doc->number);
    state.FiscalSign = int(doc->fiscalSign);
    state.FiscalSignAsString = QString::number(doc->fiscalSign);
    return 0;
}

namespace {

// Tells TagValueText how to read a tag's bytes. Time is seconds since 1970, Amount is kopecks, and
// Sign is the high-byte-first form made by SignBytes.
enum class TagKind { Text, Number, Time, Sign, Amount };

struct TagName
{
    int tag;
    TagKind kind;
    const char *name;
};

// Looked up by DocumentText. A tag without an entry, such as a receipt item or a VAT sum, is still
// printed, by its number and with its bytes in hex.
const TagName TagNames[] = {
    {TAG_DATETIME, TagKind::Time, "ДАТА, ВРЕМЯ"}, {TAG_NUMBER, TagKind::Number, "ФД"},
    {TAG_SIGN, TagKind::Sign, "ФП"}, {TAG_FN, TagKind::Text, "ФН"}, {TAG_INN, TagKind::Text, "ИНН"},
    {TAG_RNM, TagKind::Text, "РН ККТ"}, {TAG_INN_OFD, TagKind::Text, "ИНН ОФД"},
    {TAG_TAX, TagKind::Number, "СНО"}, {1056, TagKind::Number, "ШФД"},
    {1002, TagKind::Number, "АВТОНОМН. РЕЖИМ"}, {1001, TagKind::Number, "АВТОМАТ. РЕЖИМ"},
    {1109, TagKind::Number, "ККТ ДЛЯ УСЛУГ"}, {1110, TagKind::Number, "АС БСО"},
    {1108, TagKind::Number, "ККТ ДЛЯ ИНТЕРНЕТ"}, {1207, TagKind::Number, "ПОДАКЦИЗНЫЕ ТОВАРЫ"},
    {1193, TagKind::Number, "ПРОВЕДЕНИЕ АЗАРТНОЙ ИГРЫ"}, {1126, TagKind::Number, "ПРОВЕДЕНИЕ ЛОТЕРЕИ"},
    {1221, TagKind::Number, "ПРИНТЕР В АВТОМАТЕ"}, {TAG_CONDITIONS, TagKind::Number, "ПРИЗН. УСЛОВИЙ ПРИМЕН. ККТ"},
    {TAG_REASON, TagKind::Number, "КОД ПРИЧИНЫ ПЕРЕРЕГ."}, {TAG_REASON_EX, TagKind::Number, "ИЗМ. СВЕД. О ККТ"},
    {TAG_SESSION, TagKind::Number, "СМЕНА"}, {TAG_RECEIPT, TagKind::Number, "ЧЕК"},
    {TAG_OPERATION, TagKind::Number, "ПРИЗН. РАСЧ."}, {TAG_TOTAL, TagKind::Amount, "ИТОГ"},
    {TAG_CASH, TagKind::Amount, "НАЛИЧНЫМИ"}, {TAG_ELECTRONIC, TagKind::Amount, "БЕЗНАЛИЧНЫМИ"},
    {TAG_ADVANCE, TagKind::Amount, "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)"},
    {TAG_CREDIT, TagKind::Amount, "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)"}, {TAG_COUNTER, TagKind::Amount, "ИНАЯ ФОРМА ОПЛАТЫ"},
    {TAG_TAX_SYSTEM, TagKind::Number, "ПРИМЕН. СНО"},
    {TAG_UNCONFIRMED, TagKind::Number, "НЕПЕРЕДАННЫХ ФД"}, {TAG_FIRST_UNCONFIRMED, TagKind::Time, "ФД НЕ ПЕРЕДАНЫ С"},
};

QString DocumentTitle(int type)
{
    switch (type) {
    case DOC_REGISTRATION: return QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ");
    case DOC_OPEN_SESSION: return QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");
    case DOC_RECEIPT: return QStringLiteral("КАССОВЫЙ ЧЕК");
    case DOC_CLOSE_SESSION: return QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ");
    case DOC_CLOSE_FISCAL: return QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН");
    case DOC_REREGISTRATION: return QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ");
    case DOC_CALC_STATE: return QStringLiteral("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ");
    case DOC_CORRECTION: return QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ");
    default: return QStringLiteral("ДОКУМЕНТ %1").arg(type);
    }
}

QString TagValueText(TagKind kind, const QByteArray &value)
{
    switch (kind) {
    case TagKind::Text: return Cp866ToText(value);
    case TagKind::Number: return QString::number(FromLe(value));
    case TagKind::Time: {
        // ToUnix converts the register's clock reading without a time zone, so it must be read as
        // UTC; local time here would shift the printed hours.
        const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(FromLe(value)), Qt::UTC);
        return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    case TagKind::Sign: {
        uint32_t sign = 0;
        // Skips the two leading zero bytes and joins the rest high byte first, which undoes
        // SignBytes.
        for (int i = 2; i < value.size(); ++i)
            sign = (sign << 8) | uint8_t(value[i]);
        return QString::number(sign);
    }
    case TagKind::Amount: {
        const uint64_t kopecks = FromLe(value);
        // The remainder is padded to two digits: 12305 prints as 123.05, not 123.5.
        return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
    }
    }
    return QString();
}

} // namespace

// Makes a title and one line per top-level tag in stored order. Lines are joined with CR LF and
// none at the end; the printing code splits on that same pair, so both must change together.
QString EmulatedFiscalStorage::DocumentText(const FiscalDocument &doc, bool tagNumbers)
{
    QStringList lines{DocumentTitle(doc.type)};
    int pos = 4;
    while (pos + 4 <= doc.tlv.size()) {
        const int tag = int(FromLe(doc.tlv.mid(pos, 2)));
        const int len = int(FromLe(doc.tlv.mid(pos + 2, 2)));
        const QByteArray value = doc.tlv.mid(pos + 4, len);
        pos += 4 + len;
        // The number and hex form stand unless the table below has a name for the tag.
        QString name = QStringLiteral("ТЕГ %1").arg(tag);
        QString text = QString::fromLatin1(value.toHex(' ').toUpper());
        for (const TagName &t : TagNames) {
            if (t.tag == tag) {
                name = QString::fromUtf8(t.name);
                text = TagValueText(t.kind, value);
                break;
            }
        }
        lines.append((tagNumbers ? QStringLiteral("[%1] ").arg(tag) : QString()) + name + QStringLiteral(": ") + text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

int EmulatedFiscalStorage::DocumentAsString(KelvoState &state)
{
    // Cleared first, so a failed request leaves no text from an earlier one.
    state.StringForPrinting.clear();
    const FiscalDocument *doc = nullptr;
    switch (state.RequestDocumentType) {
    case 0: doc = Document(uint32_t(state.DocumentNumber)); break;
    case 1:
        // Registration would take 0 as the latest, but here a number below 1 names nothing.
        if (state.RegistrationNumber < 1)
            return E_FS_NODATA;
        doc = Registration(state.RegistrationNumber);
        break;
    default: return E_PARAM;
    }
    if (!doc)
        return E_FS_NODATA;
    state.StringForPrinting = DocumentText(*doc, state.ShowTagNumber);
    return 0;
}

int EmulatedFiscalStorage::RegistrationTlv(KelvoState &state)
{
    state.TLVData.clear();
    const FiscalDocument *doc = state.RegistrationNumber < 1 ? nullptr : Registration(state.RegistrationNumber);
    if (!doc)
        return E_FS_NODATA;
    // Only top-level tags can be asked for. The value is wrapped in its tag and length again, so
    // the caller gets a complete TLV.
    const QMap<int, QByteArray> tags = ReadTags(doc->tlv);
    if (!tags.contains(state.TagNumber))
        return E_FS_NODATA;
    // Bytes travel in the text property through the lossless byte mapping.
    state.TLVData = AnsiToText(Tlv(state.TagNumber, tags.value(state.TagNumber)));
    return 0;
}

int EmulatedFiscalStorage::ReadFiscalBarcode(KelvoState &state)
{
    const FiscalDocument *doc = Document(uint32_t(state.DocumentNumber));
    // Only receipts have a barcode; reports end with E_FS_NODATA like an unknown number.
    if (!doc || !doc->IsReceipt())
        return E_FS_NODATA;
    const QMap<int, QByteArray> tags = ReadTags(doc->tlv);
    const int64_t kopecks = int64_t(FromLe(tags.value(TAG_TOTAL)));
    // Built in UTC so that no daylight-saving change moves the hour, and rounded because the day
    // fraction is not exact.
    const QDateTime when = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                               .addSecs(qint64(std::llround(doc->dateTime * 86400.0)));
    // A total of 12305 kopecks appears as s=123.05. The sign is taken as unsigned, so it matches
    // FiscalSignAsString and not the int field.
    state.BarCode = QStringLiteral("t=%1&s=%2.%3&fn=%4&i=%5&fp=%6&n=%7")
                        .arg(when.toString(QStringLiteral("yyyyMMddTHHmm")))
                        .arg(kopecks / 100)
                        .arg(kopecks % 100, 2, 10, QLatin1Char('0'))
                        .arg(FSerial)
                        .arg(doc->number)
                        .arg(doc->fiscalSign)
                        .arg(int(FromLe(tags.value(TAG_OPERATION))));
    return 0;
}

// The second steps also run alone: they begin their document themselves.
int EmulatedFiscalStorage::OpenSession(KelvoState &state)
{
    // A shift that is already open is reported as the register's mode error, while a storage
    // outside its fiscal mode gives the storage's own state error.
    if (FSessionOpen)
        return E_MODE;
    if (!FiscalModeOpen())
        return E_FS_STATE;
    if (const int code = Begin(OPEN_SESSION))
        return code;
    // Shift numbers run on until Reset; receipt numbers start again with each shift.
    ++FSessionNumber;
    FReceiptNumber = 0;
    FSessionOpen = true;
    const FiscalDocument &doc = AddDocument(DOC_OPEN_SESSION, TlvU32(TAG_SESSION, uint32_t(FSessionNumber)), Now());
    PrintHead(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"), doc);
    state.DocumentNumber = int(doc.number);
    state.SessionNumber = FSessionNumber;
    // Called after the document is stored and printed, so the register changes mode only for a
    // shift that did open.
    if (ShiftChanged)
        ShiftChanged(true);
    return 0;
}

int EmulatedFiscalStorage::CloseSession(KelvoState &state)
{
    if (!FSessionOpen)
        return E_MODE;
    if (const int code = Begin(OPEN_CLOSE_SESSION))
        return code;
    FSessionOpen = false;
    // Outside the fiscal mode the shift closes without a document. AddDocument is not reached
    // then, so the open document has to be cleared by hand.
    if (!FiscalModeOpen()) {
        FCurrentDocument = OPEN_NONE;
        if (ShiftChanged)
            ShiftChanged(false);
        return 0;
    }
    const FiscalDocument &doc = AddDocument(DOC_CLOSE_SESSION, TlvU32(TAG_SESSION, uint32_t(FSessionNumber)), Now());
    PrintHead(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"), doc);
    state.DocumentNumber = int(doc.number);
    if (ShiftChanged)
        ShiftChanged(false);
    return 0;
}

int EmulatedFiscalStorage::CloseFiscalMode(KelvoState &state)
{
    if (!FiscalModeOpen() || FSessionOpen)
        return E_FS_STATE;
    if (const int code = Begin(OPEN_CLOSE_FISCAL))
        return code;
    // The latest registration or re-registration wins, so the closing report carries the data now
    // in force.
    const FiscalDocument *reg = nullptr;
    for (const FiscalDocument &d : FDocuments)
        if (d.type == DOC_REGISTRATION || d.type == DOC_REREGISTRATION)
            reg = &d;
    // The two values are copied as bytes, without decoding. With no registration found they come
    // out as empty tags.
    const QMap<int, QByteArray> regTags = reg ? ReadTags(reg->tlv) : QMap<int, QByteArray>();
    const QByteArray body = Tlv(TAG_INN, regTags.value(TAG_INN)) + Tlv(TAG_RNM, regTags.value(TAG_RNM));
    const FiscalDocument &doc = AddDocument(DOC_CLOSE_FISCAL, body, Now());
    PrintHead(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН"), doc);
    state.DocumentNumber = int(doc.number);
    state.FiscalSign = int(doc.fiscalSign);
    state.FiscalSignAsString = QString::number(doc.fiscalSign);
    // The flags change only after the report is stored. If its ticket came inside AddDocument, the
    // closed flag was not yet set there, so the data-sent test has to be made again below.
    FLifeState = (FLifeState & ~FS_LIFE_FISCAL_OPEN) | FS_LIFE_FISCAL_CLOSED;
    if (!FirstUnconfirmed())
        FLifeState |= FS_LIFE_DATA_SENT;
    return 0;
}

int EmulatedFiscalStorage::CalculationStateReport(KelvoState &state)
{
    if (!FiscalModeOpen())
        return E_FS_STATE;
    if (const int code = Begin(OPEN_CALC_STATE))
        return code;
    // The report counts the documents waiting before it.
    const FiscalDocument *first = FirstUnconfirmed();
    // Taken before AddDocument, since the report itself joins the queue: with two waiting it says
    // 2, and with the link off three wait afterwards.
    const int count = UnconfirmedCount();
    // Copied to a value now, because first points into FDocuments and the append below may move
    // the list.
    const TDateTime firstDate = first ? first->dateTime : 0.0;
    const QByteArray body = TlvU32(TAG_UNCONFIRMED, uint32_t(count))
                            + TlvU32(TAG_FIRST_UNCONFIRMED, first ? ToUnix(firstDate) : 0);
    const FiscalDocument &doc = AddDocument(DOC_CALC_STATE, body, Now());
    PrintHead(QStringLiteral("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ"), doc);
    state.DocumentNumber = int(doc.number);
    state.FiscalSign = int(doc.fiscalSign);
    state.DocumentCount = count;
    SplitDateTime(firstDate, state.Date, state.Time);
    return 0;
}

int EmulatedFiscalStorage::InfoExchangeStatus(KelvoState &state)
{
    const FiscalDocument *first = FirstUnconfirmed();
    state.InfoExchangeStatus = first ? 0x02 : 0x00;
    state.MessageState = 0;
    // RunFiscalStorage adds the register's own message count to this afterwards.
    state.MessageCount = UnconfirmedCount();
    state.DocumentNumber = first ? int(first->number) : 0;
    SplitDateTime(first ? first->dateTime : 0.0, state.Date, state.Time);
    return 0;
}

int EmulatedFiscalStorage::Ticket(KelvoState &state)
{
    const FiscalDocument *doc = Document(uint32_t(state.DocumentNumber));
    // A document that exists but has no ticket yet gives the same answer as one that does not
    // exist.
    if (!doc || !doc->ticket)
        return E_FS_NODATA;
    SplitDateTime(doc->ticketTime, state.Date, state.Time);
    state.FiscalSignOFD = AnsiToText(doc->ofdSign);
    state.DocumentNumber = int(doc->number);
    return 0;
}

int EmulatedFiscalStorage::PrintOperatorConfirm(KelvoState &state)
{
    const FiscalDocument *doc = Document(uint32_t(state.DocumentNumber));
    if (!doc || !doc->ticket)
        return E_FS_NODATA;
    PrintHead(QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"), *doc);
    // The operator's sign is printed as hex of its 18 bytes, while Ticket returns the same bytes
    // through the text mapping.
    if (Print)
        Print(QStringLiteral("ФПО: %1").arg(QString::fromLatin1(doc->ofdSign.toHex().toUpper())));
    return 0;
}

int EmulatedFiscalStorage::Reset(KelvoState &state)
{
    // Only a debug storage can be reset, back to its state from the factory.
    if (FSoftType != 0)
        return E_FS_STATE;
    if (state.RequestType < 0 || state.RequestType > 255)
        return E_PARAM;
    // Remembered before the fields are cleared, so the register is told of the closed shift once,
    // at the end, and only if one was open.
    const bool wasOpen = FSessionOpen;
    FLifeState = FS_LIFE_CONFIGURED;
    FCurrentDocument = OPEN_NONE;
    FSessionOpen = false;
    FSessionNumber = 0;
    FReceiptNumber = 0;
    FRegistrations = 0;
    FRegistrationDate = 0;
    // Pointers and references to documents are dead from here, and numbering starts at 1 again.
    FDocuments.clear();
    if (wasOpen && ShiftChanged)
        ShiftChanged(false);
    return 0;
}

// Takes only commands that start with FE E1; nullopt leaves others alone. A wrong length gives
// E_PARAM with an empty answer, and neither case changes the keys.
std::optional<QByteArray> EmulatedFiscalStorage::RawAnswer(const QByteArray &command, int &code)
{
    if (command.size() < 2 || uint8_t(command[0]) != 0xFE || uint8_t(command[1]) != 0xE1)
        return std::nullopt;
    if (command.size() != 6) {
        code = E_PARAM;
        return QByteArray();
    }
    // The answer is the count of keys updated, 0 once they are current.
    const int updated = FKeysToUpdate;
    // The first command updates all waiting keys, so a second one answers 0.
    FKeysToUpdate = 0;
    FKeysResultCode = 0;
    // The count sits above the two lowest bits: 3 keys give 12, and a repeated command sets it
    // back to 0.
    FKeysStatus = uint32_t(updated) << 2;
    code = 0;
    return QByteArray(1, char(updated));
}

void EmulatedFiscalStorage::InstallTables(QMap<int, DeviceTable> &tables, QMap<int, QVariant> &modelParams)
{
    // Table 16 is the network table; the embedded-terminal table lives at 24.
    if (tables.contains(16) && !tables.contains(24) && tables[16].fields.size() < 24) {
        // A table 16 with fewer than 24 fields can't be the network table, which has exactly 24.
        // Taking it out also frees number 16, so the next test builds the network table there.
        tables[24] = tables.take(16);
        modelParams[75] = 24;
    }
    if (!tables.contains(16)) {
        // Values are keyed by row and field. The fields come in this order: 1 and 2 flags, 3 to 6
        // address, 7 to 10 gateway, 11 to 14 mask, 15 to 18 DNS, 19 to 24 Socks5. The value
        // indexes below depend on that order.
        DeviceTable net{QStringLiteral("Сетевые параметры"), 1, {}, {}};
        // Field 2: the address state the device reports (10: it has its address).
        net.fields = {IntField("Статический IP", 1, 0, 1), IntField("Состояние IP адреса", 1, 0, 255)};
        const char *octets[] = {"IP адрес", "Шлюз", "Маска подсети", "DNS"};
        for (const char *name : octets)
            for (int i = 0; i < 4; ++i)
                net.fields.append(IntField(name, 1, 0, 255));
        net.fields.append(IntField("Socks5 клиент", 1, 0, 1));
        for (int i = 0; i < 4; ++i)
            net.fields.append(IntField("IP адрес Socks5", 1, 0, 255));
        net.fields.append(IntField("Порт Socks5", 2, 0, 65535));
        const int ip[] = {192, 168, 137, 111};
        // The gateway shares the first three octets of the address and ends in 1; the mask is 255
        // three times and then 0. The DNS fields get no value.
        for (int i = 0; i < 4; ++i) {
            net.values[{1, 3 + i}] = ip[i];
            net.values[{1, 7 + i}] = i < 3 ? ip[i] : 1;
            net.values[{1, 11 + i}] = i < 3 ? 255 : 0;
        }
        net.values[{1, 1}] = 1;
        net.values[{1, 2}] = 10;
        net.values[{1, 24}] = 1080;
        tables[16] = net;
    }
    if (!tables.contains(20)) {
        // Has 17 fields: five reserved, two for the operator's answer and ten log lines from 8 on,
        // of which the first three are filled. An existing table 20 is left as it is.
        DeviceTable log{QStringLiteral("Статус обмена"), 1, {}, {}};
        for (int f = 1; f <= 5; ++f)
            log.fields.append(IntField("Резерв", 1, 0, 255));
        log.fields.append(IntField("Есть ответ ОФД", 1, 0, 1));
        log.fields.append(IntField("Код ответа ОФД", 1, 0, 255));
        for (int f = 8; f <= 17; ++f)
            log.fields.append(StrField("Лог обмена", 64));
        log.values[{1, 8}] = QStringLiteral("Соединение с ОФД: нет");
        log.values[{1, 9}] = QString();
        log.values[{1, 10}] = QStringLiteral("Документов в очереди: 1");
        tables[20] = log;
    }
}

// ---- the register's side ----

void EmulatedRegister::InitFiscalStorage()
{
    // May move table 16 and record its new number in the model parameters, so both maps are passed
    // to be changed.
    EmulatedFiscalStorage::InstallTables(FTables, FModelParams);
    // The callbacks hold this register's address, so the storage must not call them after the
    // register is gone or moved.
    FFiscalStorage.Print = [this](const QString &line) { FPrinted.append(PrintedLine{1, line}); };
    // Mode 2 is read back as an open shift by RunFiscalStorage and 4 as a closed one, so register
    // and storage agree on the next command.
    FFiscalStorage.ShiftChanged = [this](bool open) { FMode = open ? 2 : 4; };
    FFiscalStorage.Clock = [this] { return ClockNow(); };
}

// Runs f with the register's lock held. The mutex is not recursive, so f must not call a register
// method that takes the same lock.
void EmulatedRegister::WithFiscalStorage(const std::function<void(EmulatedFiscalStorage &)> &f)
{
    std::lock_guard<std::mutex> lock(FLock);
    f(FFiscalStorage);
}

// Runs the register's part of an operation around the storage's part. The shift is first taken
// from the register's mode, so the storage's shift checks follow the register. nullopt means the
// operation belongs to neither.
std::optional<int> EmulatedRegister::RunFiscalStorage(KelvoOp op, KelvoState &state)
{
    // Modes 2 and 3: the shift is open; 8: a receipt is open in it.
    FFiscalStorage.SyncShift(FMode == 2 || FMode == 3 || FMode == 8);
    switch (op) {
    case KelvoOp::FNCancelDocument:
        // A begun registration report is the registration's to cancel.
        if (FFiscalStorage.CurrentDocument() == 0)
            return std::nullopt;
        break;
    // Allowed with nothing begun or with the shift closing begun (8). The register's own report
    // runs first; if it fails, the storage keeps its shift open. If it succeeds, CloseSession adds
    // the document.
    case KelvoOp::PrintReportWithCleaning: {
        if (FFiscalStorage.CurrentDocument() != 0 && FFiscalStorage.CurrentDocument() != 8)
            return E_FS_STATE;
        if (const int code = RunService(op, state))
            return code;
        break;
    }
    case KelvoOp::FNBuildRegistrationReport:
    case KelvoOp::FNBuildReregistrationReport: {
        // The register must accept the report first; a refusal returns before anything is written
        // to the storage.
        if (const int code = RunService(op, state))
            return code;
        FiscalRegistration data;
        data.inn = state.INN;
        data.rnm = state.KKTRegistrationNumber;
        // The storage table holds what the pages wrote before the report:
        // the operator's number, the extended work modes (field 21) and the
        // extended reason code (field 22).
        const DeviceTable fsTable = FTables.value(FSTable());
        // The values sit in row 1 of the table: field 12 is the operator's number, and a missing
        // field reads as empty.
        data.innOfd = fsTable.values.value({1, 12}).toString();
        data.taxType = state.TaxType;
        // Both mode numbers are cut to 8 bits, the range that the mode tags and Conditions can
        // carry.
        data.workMode = state.WorkMode & 0xFF;
        data.workModeEx = fsTable.values.value({1, 21}).toInt() & 0xFF;
        const bool reregistration = op == KelvoOp::FNBuildReregistrationReport;
        if (reregistration) {
            data.reasonCode = state.RegistrationReasonCode;
            data.reasonCodeEx = uint32_t(fsTable.values.value({1, 22}).toInt());
        }
        const FiscalDocument &doc = FFiscalStorage.AddRegistration(data, reregistration);
        state.DocumentNumber = int(doc.number);
        state.FiscalSign = int(doc.fiscalSign);
        // The register keeps its own copy of the last number, which has to follow the storage's.
        FFNDocumentNumber = int(doc.number);
        return 0;
    }
    case KelvoOp::FNResetState: {
        const std::optional<int> code = FFiscalStorage.Execute(op, state);
        // True only for a result of 0; an error code or nullopt leaves the register's registration
        // data alone.
        if (code == 0) {
            // A storage back from the factory: the registration is gone too.
            FFNRegistered = false;
            FFNRegistrations = 0;
            FFNOpenDocument = 0;
            FFNDocumentNumber = 0;
            FFNLast = FNRegistration();
        }
        return code;
    }
    case KelvoOp::FNGetInfoExchangeStatus: {
        const std::optional<int> code = FFiscalStorage.Execute(op, state);
        // The storage has just assigned its count of waiting documents, so adding the register's
        // own count does not build up over repeated calls.
        state.MessageCount = state.MessageCount + FMessageCount;
        return code;
    }
    default:
        break;
    }
    // Also reached by the cases above that break, once the register's part has succeeded.
    return FFiscalStorage.Execute(op, state);
}
