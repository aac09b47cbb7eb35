// The fiscal storage's archive read for the marking operator: documents are
// read one by one into the driver, which then writes them to a file of its
// own format (type 0: their TLV one after another; type 1: their text). Also
// the whole registration report prepared for block reading (tag 65535).

#include <QSaveFile>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "kelvo/emulator/TlvBytes.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_STATE = 2,  // no archive read begun
    E_NODATA = 8, // no such document
};

constexpr int WholeRegistration = 65535;
constexpr int TagMarkingCode = 1162;

// The structures a marking code can sit in.
bool IsStructure(int tag)
{
    switch (tag) {
    case 1059: case 1084: case 1163: case 1174: case 1223: case 1224: case 1260:
        return true;
    default:
        return false;
    }
}

bool HasTag(const QByteArray &data, int tag)
{
    qsizetype pos = 0;
    while (pos + 4 <= data.size()) {
        const int t = WordAt(data, pos);
        const qsizetype size = WordAt(data, pos + 2);
        if (pos + 4 + size > data.size())
            return false;
        if (t == tag || (IsStructure(t) && HasTag(data.mid(pos + 4, size), tag)))
            return true;
        pos += 4 + size;
    }
    return false;
}

} // namespace

std::optional<int> EmulatedRegister::RunArchive(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::FNBeginReadArchive:
        FArchiveReading = true;
        FArchiveItems.clear();
        return 0;
    case KelvoOp::FNReadArchiveItem: {
        if (!FArchiveReading)
            return E_STATE;
        if (!FFiscalStorage.Document(uint32_t(state.DocumentNumber)))
            return E_NODATA;
        FArchiveItems.append(uint32_t(state.DocumentNumber));
        return 0;
    }
    case KelvoOp::FNSaveArchive:
        return SaveArchive(state);
    case KelvoOp::FNRequestRegistrationTLV: {
        if (state.TagNumber != WholeRegistration)
            return std::nullopt;
        FTlvBlocks.clear();
        state.TLVData.clear();
        const FiscalDocument *doc =
            state.RegistrationNumber < 1 ? nullptr : FFiscalStorage.Registration(state.RegistrationNumber);
        if (!doc)
            return E_NODATA;
        // The registration's blocks as the document read gives them.
        KelvoState request = state;
        request.DocumentNumber = int(doc->number);
        return RequestDocumentTlv(request);
    }
    default:
        return std::nullopt;
    }
}

int EmulatedRegister::SaveArchive(KelvoState &state)
{
    if (!FArchiveReading)
        return E_STATE;
    QByteArray binary;
    QString text;
    for (uint32_t number : FArchiveItems) {
        const FiscalDocument *doc = FFiscalStorage.Document(number);
        if (!doc)
            continue;
        if (state.MarkingOnly && !(doc->IsReceipt() && HasTag(doc->tlv.mid(4), TagMarkingCode)))
            continue;
        if (state.FNArchiveType == 1)
            text += EmulatedFiscalStorage::DocumentText(*doc, true) + QStringLiteral("\r\n");
        else
            binary += doc->tlv;
    }
    QSaveFile file(state.FileName);
    if (state.FileName.isEmpty() || !file.open(QIODevice::WriteOnly))
        return KELVO_E_FILE;
    file.write(state.FNArchiveType == 1 ? TextToAnsiFile(text) : binary);
    if (!file.commit())
        return KELVO_E_FILEACCESS;
    FArchiveReading = false;
    FArchiveItems.clear();
    return 0;
}
