// What the register keeps besides its tables: the user font, the files on
// its SD card, the wares database, the loader's version and the
// authorization key.

#include <QCryptographicHash>
#include <QFile>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"

namespace {

// Keeps the emulated register's user font, SD card files, wares, loader version and authorization
// key in memory and serves the commands on them. RunStore picks the handler and returns its code,
// or nullopt for an operation it doesn't handle. SDCardAnswer stands apart: it takes a raw command
// and returns raw bytes. The handlers take no lock, while the accessors at the end lock FLock and
// return copies.
enum : int {
    E_NO_DATA = 8, // no such ware
    E_PARAM = 51,
};

constexpr int SDBlockSize = 128;
constexpr int WareCodeLimit = 9999;
constexpr int DepartmentLimit = 16;
constexpr int AuthKeySize = 16;

// Exactly 16 bytes as 32 hex digits, blanks between pairs allowed.
bool ParseKey(const QString &text, QByteArray &key)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 2 * AuthKeySize)
        return false;
    // QByteArray::fromHex skips characters it can't read, so the loop below is needed: 31 hex
    // digits and one 'G' would still give 16 bytes. As key is filled before that check, it may be
    // used only when the result is true.
    key = QByteArray::fromHex(digits.toLatin1());
    for (const QChar c : digits)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return false;
    return key.size() == AuthKeySize;
}

bool ValidWareCode(int code)
{
    return code >= 1 && code <= WareCodeLimit;
}

} // namespace

std::optional<int> EmulatedRegister::RunStore(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::LoadFont: return LoadFontFile(state);
    case KelvoOp::ReadFontHash: return FontHash(state);
    case KelvoOp::ResetFont:
        FUserFont.clear();
        return 0;
    case KelvoOp::LoadBlockOnSDCard: return LoadSDBlock(state);
    case KelvoOp::ReadWare: return ReadWareRecord(state);
    case KelvoOp::UpdateWare: return UpdateWareRecord(state);
    case KelvoOp::RemoveWare:
        if (!ValidWareCode(state.WareCode))
            return E_PARAM;
        // remove() reports whether a record was there. The ware's registers are part of the record
        // and go with it.
        return FWares.remove(state.WareCode) ? 0 : E_NO_DATA;
    case KelvoOp::GetWareBaseCashRegs: return WareRegisters(state);
    case KelvoOp::ReadLoaderVersion:
        state.LoaderVersion = FLoaderVersion;
        return 0;
    case KelvoOp::WriteAuthKey: return WriteKey(state, false);
    case KelvoOp::RewriteAuthKey: return WriteKey(state, true);
    case KelvoOp::ResetAuthKey:
        FAuthKey.clear();
        return 0;
    default: return std::nullopt;
    }
}

// The user font (number 9 on the device) is kept as bytes: its format is the
// device's business, so any readable, non-empty file loads.
int EmulatedRegister::LoadFontFile(KelvoState &state)
{
    QFile file(state.FileName);
    if (state.FileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return KELVO_E_FILE;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return KELVO_E_FILE;
    // Reached only after a successful read, so a failed load keeps the font loaded before.
    FUserFont = data;
    return 0;
}

// The first 16 bytes of a SHA-256 over every font's metrics and the user
// font's bytes.
int EmulatedRegister::FontHash(KelvoState &state)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The numbers go in as raw int memory, so the result depends on the host's byte order and on
    // the order in which FFonts is walked.
    for (auto f = FFonts.cbegin(); f != FFonts.cend(); ++f) {
        const int values[] = {f.key(), f->charWidth, f->charHeight};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(values), sizeof(values)));
    }
    // An empty user font adds nothing, so ResetFont brings back the hash of the metrics alone.
    hash.addData(FUserFont);
    // Sixteen bytes as spaced pairs make a text of 47 characters.
    state.FontHashHex = QString::fromLatin1(hash.result().left(16).toHex(' ').toUpper());
    return 0;
}

// A block of up to 128 bytes under its number; an empty block closes the file.
int EmulatedRegister::LoadSDBlock(KelvoState &state)
{
    if (state.FileType < 0 || state.BlockNumber < 0)
        return E_PARAM;
    const QByteArray data = TextToAnsi(state.BlockData);
    // The limit counts bytes after the conversion, not characters of the text: 128 pass, 129
    // don't.
    if (data.size() > SDBlockSize)
        return E_PARAM;
    // Creates the entry on first use, which is why the checks come before it: a refused block
    // leaves no empty file behind.
    SDCardEntry &file = FSDCard[state.FileType];
    // Tested before the restart below, so an empty block with number 0 closes the file and doesn't
    // wipe it.
    if (data.isEmpty()) {
        file.closed = true;
        return 0;
    }
    // Block 0 starts the file anew and clears the closed mark. Without this a shorter upload would
    // keep the tail of the longer one before it.
    if (state.BlockNumber == 0)
        file = SDCardEntry{};
    // A block sent again under the same number replaces the earlier one.
    file.blocks[state.BlockNumber] = data;
    return 0;
}

std::optional<QByteArray> EmulatedRegister::SDCardAnswer(const QByteArray &command, int &code)
{
    static const QByteArray Format = QByteArray::fromHex("FE0400000000");
    // The whole command must match. For anything else code stays untouched and nullopt leaves the
    // answer to the caller.
    if (command != Format)
        return std::nullopt;
    FSDCard.clear();
    ++FSDFormats;
    code = 0;
    return QByteArray::fromHex("FE00");
}

int EmulatedRegister::ReadWareRecord(KelvoState &state)
{
    if (!ValidWareCode(state.WareCode))
        return E_PARAM;
    // Uses find because operator[] would create an empty record for an unknown code. The ware's
    // fields in state are set only when the record exists.
    auto w = FWares.find(state.WareCode);
    if (w == FWares.end())
        return E_NO_DATA;
    state.Department = w->department;
    state.Price = w->price;
    state.StringForPrinting = w->text;
    state.Tax1 = w->tax[0];
    state.Tax2 = w->tax[1];
    state.Tax3 = w->tax[2];
    state.Tax4 = w->tax[3];
    return 0;
}

int EmulatedRegister::UpdateWareRecord(KelvoState &state)
{
    const int taxes[] = {state.Tax1, state.Tax2, state.Tax3, state.Tax4};
    // The text limit counts UTF-16 units, not bytes as in LoadSDBlock. A price of zero and
    // department 0 are accepted.
    if (!ValidWareCode(state.WareCode) || state.Department < 0 || state.Department > DepartmentLimit
        || state.Price < Currency() || state.StringForPrinting.size() > 128)
        return E_PARAM;
    for (const int tax : taxes)
        if (tax < 0 || tax > 4)
            return E_PARAM;
    // Adds the ware if its code is new. An existing record keeps its registers, as only the
    // descriptive fields are overwritten.
    WareRecord &w = FWares[state.WareCode];
    w.department = state.Department;
    w.price = state.Price;
    w.text = state.StringForPrinting;
    for (int i = 0; i < 4; ++i)
        w.tax[i] = taxes[i];
    return 0;
}

int EmulatedRegister::WareRegisters(KelvoState &state)
{
    if (!ValidWareCode(state.WareCode))
        return E_PARAM;
    auto w = FWares.find(state.WareCode);
    if (w == FWares.end())
        return E_NO_DATA;
    // The index order is fixed: 0 to 3 hold the Rec values and 4 to 7 the Session values, each as
    // sale, buy, sale return, buy return. Whoever fills a WareRecord for SetWare must follow it.
    state.RegSaleRec = w->registers[0];
    state.RegBuyRec = w->registers[1];
    state.RegSaleReturnRec = w->registers[2];
    state.RegBuyReturnRec = w->registers[3];
    state.RegSaleSession = w->registers[4];
    state.RegBuySession = w->registers[5];
    state.RegSaleReturnSession = w->registers[6];
    state.RegBuyReturnSession = w->registers[7];
    return 0;
}

// A write needs a register without a key; a rewrite replaces one.
int EmulatedRegister::WriteKey(KelvoState &state, bool rewrite)
{
    QByteArray key;
    if (!ParseKey(state.AuthKey, key))
        return E_PARAM;
    // A stored key is 16 bytes long, so an empty FAuthKey means that there is none. After
    // ResetAuthKey a plain write works again.
    if (!rewrite && !FAuthKey.isEmpty())
        return E_PARAM;
    FAuthKey = key;
    return 0;
}

QByteArray EmulatedRegister::UserFont() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FUserFont;
}

QByteArray EmulatedRegister::SDCardFile(int fileType) const
{
    std::lock_guard<std::mutex> lock(FLock);
    QByteArray data;
    // Joins the blocks that are present and leaves no gap for a skipped number. An unknown file
    // type gives empty data and creates no entry, since value() returns a copy.
    for (const QByteArray &block : FSDCard.value(fileType).blocks)
        data += block;
    return data;
}

int EmulatedRegister::SDCardBlockCount(int fileType) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int(FSDCard.value(fileType).blocks.size());
}

bool EmulatedRegister::SDCardClosed(int fileType) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSDCard.value(fileType).closed;
}

int EmulatedRegister::SDCardFormatCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSDFormats;
}

void EmulatedRegister::SetWare(int code, const WareRecord &ware)
{
    std::lock_guard<std::mutex> lock(FLock);
    // Takes any code: a ware stored under 10000 is found by Ware() but refused by ReadWareRecord,
    // whose limit is 9999.
    FWares[code] = ware;
}

std::optional<WareRecord> EmulatedRegister::Ware(int code) const
{
    std::lock_guard<std::mutex> lock(FLock);
    auto w = FWares.find(code);
    if (w == FWares.end())
        return std::nullopt;
    return *w;
}

QString EmulatedRegister::LoaderVersion() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FLoaderVersion;
}

void EmulatedRegister::SetLoaderVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(FLock);
    FLoaderVersion = version;
}

QByteArray EmulatedRegister::AuthKey() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAuthKey;
}
