// A stored document read as TLV blocks and printed, TLV bytes sent into the
// open document, and the receipt database's lookups over the register's own
// receipts.

#include <QFileInfo>
#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "kelvo/emulator/TlvBytes.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_NODATA = 8,  // no such document, or no more blocks
    E_PARAM = 51,  // bytes that are no TLV
};


// The whole TLVs that data is made of; false when the bytes end inside one.
bool SplitTlv(const QByteArray &data, QList<QByteArray> &items)
{
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (pos + 4 > data.size())
            return false;
        const qsizetype size = 4 + WordAt(data, pos + 2);
        if (pos + size > data.size())
            return false;
        items.append(data.mid(pos, size));
        pos += size;
    }
    return true;
}

} // namespace

std::optional<int> EmulatedRegister::RunDocumentData(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::FNRequestFiscalDocumentTLV: return RequestDocumentTlv(state);
    case KelvoOp::FNReadFiscalDocumentTLV: return ReadDocumentTlv(state);
    case KelvoOp::FNSendTLV: return SendTlv(state, false);
    case KelvoOp::FNSendTLVOperation: return SendTlv(state, true);
    case KelvoOp::FNPrintDocument: return PrintStoredDocument(state);
    case KelvoOp::DBFindDocument: return FindDBDocument(state, false);
    case KelvoOp::DBPrintDocument: return FindDBDocument(state, true);
    default: return std::nullopt;
    }
}

// One block per top-level TLV of the document: a reader that parses each
// block by itself always sees whole items.
int EmulatedRegister::RequestDocumentTlv(KelvoState &state)
{
    FTlvBlocks.clear();
    const FiscalDocument *doc = FFiscalStorage.Document(uint32_t(state.DocumentNumber));
    if (!doc)
        return E_NODATA;
    const QByteArray body = doc->tlv.mid(4);
    SplitTlv(body, FTlvBlocks);
    state.DocumentType = doc->type;
    state.DataLength = int(body.size());
    return 0;
}

int EmulatedRegister::ReadDocumentTlv(KelvoState &state)
{
    state.TLVData.clear();
    if (FTlvBlocks.isEmpty())
        return E_NODATA;
    // Bytes travel in the text property through the lossless byte mapping.
    state.TLVData = AnsiToText(FTlvBlocks.takeFirst());
    return 0;
}

int EmulatedRegister::SendTlv(KelvoState &state, bool operation)
{
    QList<QByteArray> items;
    if (!SplitTlv(TextToAnsi(state.TLVData), items) || items.isEmpty())
        return E_PARAM;
    for (const QByteArray &tlv : items)
        if (const int code = DeliverTag(tlv, operation))
            return code;
    return 0;
}

int EmulatedRegister::PrintStoredDocument(KelvoState &state)
{
    KelvoState text = state;
    const std::optional<int> code = FFiscalStorage.Execute(KelvoOp::FNGetDocumentAsString, text);
    if (!code || *code != 0)
        return code.value_or(E_NODATA);
    state.StringForPrinting = text.StringForPrinting;
    for (const QString &line : text.StringForPrinting.split(QStringLiteral("\r\n")))
        AddPrinted({1, line, PrintKind::Document});
    return 0;
}

// The database holds the register's receipts and correction receipts, then
// the ones tests added. An empty serial is the register's own storage, an
// empty path its own folder.
int EmulatedRegister::FindDBDocument(KelvoState &state, bool print)
{
    if (!state.DBFilePath.isEmpty() && !QFileInfo(state.DBFilePath).isDir())
        return KELVO_E_DBPATH;
    const QString serial = FTables.value(14).values.value({1, 4}).toString();
    if (!state.SerialNumber.isEmpty() && state.SerialNumber != serial)
        return E_NODATA;
    const FiscalDocument *doc = FFiscalStorage.Document(uint32_t(state.DocumentNumber));
    if (!doc || !doc->IsReceipt()) {
        // A document tests added carries no fiscal sign and no text.
        for (const ReceiptDocument &d : std::as_const(FReceiptDB)) {
            if (d.number != state.DocumentNumber)
                continue;
            const TDateTime at = DateTimeToTDateTime(d.dateTime);
            state.FiscalSignAsString.clear();
            state.Date = std::floor(at);
            state.Time = at - state.Date;
            if (!print) {
                state.SessionNumber = d.session;
                state.Summ1 = d.total;
                state.StringForPrinting.clear();
            }
            return 0;
        }
        return E_NODATA;
    }
    KelvoState found = state;
    FFiscalStorage.Execute(KelvoOp::FNFindDocument, found);
    state.FiscalSignAsString = found.FiscalSignAsString;
    state.Date = found.Date;
    state.Time = found.Time;
    const QString text = EmulatedFiscalStorage::DocumentText(*doc, false);
    if (print) {
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            AddPrinted({1, line, PrintKind::Document});
        return 0;
    }
    state.SessionNumber = found.SessionNumber;
    state.Summ1 = found.Summ1;
    state.StringForPrinting = text;
    return 0;
}

QList<ReceiptDocument> EmulatedRegister::ReceiptDatabase()
{
    QList<ReceiptDocument> documents;
    const QList<FiscalDocument> stored = FFiscalStorage.Documents();
    for (const FiscalDocument &doc : stored) {
        if (!doc.IsReceipt())
            continue;
        KelvoState found;
        found.DocumentNumber = int(doc.number);
        FFiscalStorage.Execute(KelvoOp::FNFindDocument, found);
        // The storage's operation kind (1 income, 2 return of income,
        // 3 expense, 4 return of expense) in the database's order.
        static const int dbType[] = {0, 1, 3, 2, 4};
        const int kind = found.OperationType;
        documents.append({found.SessionNumber, kind >= 1 && kind <= 4 ? dbType[kind] : 0, int(doc.number),
                          TDateTimeToDateTime(doc.dateTime), found.Summ1});
    }
    documents.append(FReceiptDB);
    return documents;
}
