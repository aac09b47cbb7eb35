/*
 * Emulates how the register takes marking codes: it builds the product code tag of an item,
 * recognises and checks codes, and counts the accepted ones. CheckItemBarcode answers with the
 * preset FMarkingResult and leaves a check pending in FMarkingChecked, which accepting, declining
 * or clearing the buffer then ends. SendItemBarcode reports the same preset result but leaves
 * nothing pending. RunMarking and its handlers take no lock themselves, while the setters and
 * getters that tests use take FLock.
 */
#include "kelvo/emulator/EmulatedRegister.h"
#include "kelvo/emulator/TlvBytes.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_FS_STATE = 2, // no checked code waits
    E_PARAM = 51,
};

// SendItemCodeData writes the kind as the first two bytes of tag 1162, so these values go into the
// document as they stand.
enum : int {
    KindUnknown = 0,
    KindEAN8 = 17672,
    KindEAN13 = 17677,
    KindITF14 = 18702,
    KindDataMatrix = 17485,
};

enum : int {
    TAG_PRODUCT_CODE = 1162,
};

// Writes the low count bytes of value, highest first; anything above them is dropped. Be(17485, 2)
// gives 44 4D.
QByteArray Be(uint64_t value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// Empty input answers false, so an empty code is never taken for a number.
bool AllDigits(const QByteArray &s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.isEmpty();
}

// The register's own small rules: EAN-8, EAN-13 and ITF-14 by their digits;
// a GS1 DataMatrix code by AI 01 (14 digits) followed by AI 21, its sub-kind
// by the verification key that follows a group separator (AI 92 of 88 or 44
// characters, AI 93); anything else is not recognised.
void Recognise(const QByteArray &code, int &kind, int &subKind)
{
    kind = KindUnknown;
    subKind = 0;
    if (AllDigits(code)) {
        switch (code.size()) {
        case 8: kind = KindEAN8; return;
        case 13: kind = KindEAN13; return;
        case 14: kind = KindITF14; return;
        default: break;
        }
    }
    // 18 is the two AIs and the 14 digits (2 + 14 + 2). Testing the size first means each mid()
    // below gets its full length; the serial after AI 21 may be empty.
    if (code.size() < 18 || !code.startsWith("01") || !AllDigits(code.mid(2, 14)) || code.mid(16, 2) != "21")
        return;
    kind = KindDataMatrix;
    // 255 stands while no verification key is found. The AI 93 test relies on it: a 93 after a 92
    // of 44 characters leaves 3, while a 92 that follows a 93 replaces the 1.
    subKind = 255;
    const QList<QByteArray> groups = code.split('\x1D');
    // Group 0 holds the GTIN and the serial, so the search for keys starts at 1.
    for (int i = 1; i < groups.size(); ++i) {
        const QByteArray &g = groups[i];
        if (g.startsWith("92") && g.size() - 2 == 88)
            subKind = 0;
        else if (g.startsWith("92") && g.size() - 2 == 44)
            subKind = 3;
        else if (g.startsWith("93") && subKind == 255)
            subKind = 1;
    }
}

} // namespace

// The answer that later checks report. Accepting or declining reads checkingStatus again, so a
// result set between the check and the acceptance shows there too.
void EmulatedRegister::SetMarkingCheckResult(const MarkingCheckResult &result)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMarkingResult = result;
}

void EmulatedRegister::SetMarkingWorkStatus(const MarkingWorkStatus &status)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMarkingStatus = status;
}

int EmulatedRegister::AcceptedMarkingCodes() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FMarkingAccepted;
}

// The extra tags sent with the last check that passed its parameter tests, empty when it had none.
// A rejected check leaves the earlier value.
QByteArray EmulatedRegister::LastCheckTlv() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FMarkingCheckTlv;
}

QByteArray EmulatedRegister::MarkingCode(const KelvoState &state) const
{
    // The flag decides which property is read, not whether BarcodeHex is empty.
    if (FWritten.barcodeFromHex)
        return HexToStr(TextToAnsi(state.BarcodeHex));
    return TextToAnsi(state.BarCode);
}

std::optional<int> EmulatedRegister::RunMarking(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::FNSendItemCodeData: return SendItemCodeData(state);
    case KelvoOp::FNSendItemBarcode: return SendItemBarcode(state);
    case KelvoOp::FNCheckItemBarcode: return CheckItemBarcode(state);
    case KelvoOp::FNAcceptMakringCode:
    case KelvoOp::FNDeclineMarkingCode:
        // Accepting or declining uses up the pending check, so a second call without a new check
        // returns E_FS_STATE.
        if (!FMarkingChecked)
            return E_FS_STATE;
        state.KMServerCheckingStatus = FMarkingResult.checkingStatus;
        FMarkingChecked = false;
        FMarkingCheckState = 1;
        if (op == KelvoOp::FNAcceptMakringCode) {
            ++FMarkingSaved;
            ++FMarkingAccepted;
        }
        return 0;
    case KelvoOp::FNMarkingClearBuffer:
        // Clearing resets the saved count but not FMarkingAccepted, so MCRealizationCount can be
        // larger than MCCheckResultSavedCount afterwards.
        FMarkingChecked = false;
        FMarkingCheckState = 1;
        FMarkingSaved = 0;
        return 0;
    case KelvoOp::FNGetMarkingCodeWorkStatus:
        state.MCCheckStatus = FMarkingCheckState;
        state.MCNotificationStatus = FMarkingAccepted > 0 ? 1 : 0;
        state.MCCommandFlags = FMarkingStatus.commandFlags;
        state.MCCheckResultSavedCount = FMarkingSaved;
        state.MCRealizationCount = FMarkingAccepted;
        state.MCStorageSize = FMarkingStatus.storageSize;
        state.MessageCount = int(FNotifications.Waiting().size());
        return 0;
    case KelvoOp::GetTagAsTLV: return TagAsTlv(state);
    default: return std::nullopt;
    }
}

// The product code of the open item (or alone): tag 1162, the kind as
// written, then for a marking code the GTIN as six bytes and the serial.
int EmulatedRegister::SendItemCodeData(KelvoState &state)
{
    QByteArray value = Be(uint16_t(state.MarkingType), 2);
    if (state.MarkingType == KindDataMatrix) {
        const QString gtin = state.GTIN.trimmed();
        // An empty GTIN is allowed and encodes as zero, hence ok starts as true for it. The limit
        // of 14 characters keeps the number below 10^14, which is under 2^48 and so fits the six
        // bytes written.
        bool ok = gtin.isEmpty();
        const uint64_t number = gtin.isEmpty() ? 0 : gtin.toULongLong(&ok);
        if (!ok || gtin.size() > 14)
            return E_PARAM;
        value += Be(number, 6) + TextToAnsi(state.SerialNumber);
    } else {
        value += MarkingCode(state);
    }
    return DeliverTag(Tlv(TAG_PRODUCT_CODE, value), true);
}

// Reports the kind and the preset result without touching FMarkingChecked: a code sent this way
// cannot be accepted until CheckItemBarcode has run.
int EmulatedRegister::SendItemBarcode(KelvoState &state)
{
    const QByteArray code = MarkingCode(state);
    if (code.isEmpty())
        return E_PARAM;
    int kind = 0;
    int subKind = 0;
    Recognise(code, kind, subKind);
    state.MarkingType = kind;
    state.MarkingTypeEx = subKind;
    ReportCheck(state);
    FMarkingCheckState = 2;
    return 0;
}

int EmulatedRegister::CheckItemBarcode(KelvoState &state)
{
    const QByteArray code = MarkingCode(state);
    const int status = state.ItemStatus;
    if (code.isEmpty() || !((status >= 1 && status <= 6) || status == 255))
        return E_PARAM;
    // TLVDataHex must be read before ReportCheck, which overwrites it with the answer. Blank text
    // means no extra tags; text that yields no bytes is refused.
    const QByteArray extra = HexToStr(TextToAnsi(state.TLVDataHex));
    if (!state.TLVDataHex.trimmed().isEmpty() && extra.isEmpty())
        return E_PARAM;
    FMarkingCheckTlv = extra;
    ReportCheck(state);
    // The check is pending even after a server error, so the code can still be accepted; the error
    // only changes the state from 4 to 2.
    FMarkingChecked = true;
    FMarkingCheckState = FMarkingResult.serverError == 0 ? 4 : 2;
    return 0;
}

void EmulatedRegister::ReportCheck(KelvoState &state) const
{
    const MarkingCheckResult &r = FMarkingResult;
    state.CheckItemLocalResult = r.localResult;
    state.CheckItemLocalError = r.localError;
    state.MarkingType2 = r.markingType2;
    state.KMServerErrorCode = r.serverError;
    state.KMServerCheckingStatus = r.checkingStatus;
    state.TLVDataHex = r.answerHex;
}

// A tag of the tag properties, or for type 8 the structure built since
// FNBeginSTLVTag (the outermost one holding TagID), as hex text.
int EmulatedRegister::TagAsTlv(KelvoState &state)
{
    QByteArray tlv;
    if (state.TagType == 8) {
        // A structure has to be known under TagID. A nested TagID is followed up through its
        // parents, so it gives the whole tree and not just its own branch.
        if (!FStructures.contains(state.TagID))
            return E_PARAM;
        int root = state.TagID;
        while (FStructures[root].parent)
            root = FStructures[root].parent;
        tlv = StructureTlv(root);
    } else if (const int code = EncodeTag(state, tlv)) {
        // A failed encoding returns before TLVDataHex is written, so the property keeps its old
        // text.
        return code;
    }
    state.TLVDataHex = QString::fromLatin1(tlv.toHex().toUpper());
    return 0;
}
