// The register's printer: strings with their flags, documents, attributes,
// feed and cut, the test run, the control tape, the print buffer, and the
// driver's receipt database of stored documents.

#include <QFileInfo>
#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

enum : int {
    E_PARAM = 51,
    E_SUBMODE = 114,
    E_MODE = 115,
};

enum : int {
    MODE_SHIFT_OPEN = 2,
    MODE_SHIFT_OPEN_24H = 3,
    MODE_SHIFT_CLOSED = 4,
    MODE_DOCUMENT_OPEN = 8,
    ADVANCED_WAIT_CONTINUE = 3,
};

// Counted in lines; PrintText trims the buffer to it after each call.
constexpr int PrintBufferCapacity = 4096;

// slipCheck is true for PrintString and PrintStringWithWrap; the other callers pass false and
// UseSlipCheck is ignored for them.
unsigned Flags(const KelvoState &state, bool slipCheck)
{
    unsigned f = 0;
    if (state.UseReceiptRibbon)
        f |= pfReceipt;
    if (state.UseJournalRibbon)
        f |= pfJournal;
    if (state.UseSlipDocument)
        f |= pfSlip;
    if (state.CarryStrings)
        f |= pfCarry;
    if (state.DelayedPrint)
        f |= pfDelayed;
    if (slipCheck && state.UseSlipCheck)
        f |= pfSlipCheck;
    return f;
}

// A journal entry with the flags it was sent with (and an attribute's number).
PrintedLine Entry(int font, const QString &text, PrintKind kind, unsigned flags, int number = 0)
{
    PrintedLine line{font, text, kind};
    line.flags = flags;
    line.number = number;
    return line;
}

QStringList SplitLines(QString text)
{
    // CR LF is replaced before the single CR, or each pair would make two breaks. One final break
    // is dropped, so "a\r\nb\n" gives two lines, while empty text still gives one empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString DocTypeText(int type)
{
    switch (type) {
    case 1: return QStringLiteral("ПРИХОД");
    case 2: return QStringLiteral("РАСХОД");
    case 3: return QStringLiteral("ВОЗВРАТ ПРИХОДА");
    case 4: return QStringLiteral("ВОЗВРАТ РАСХОДА");
    default: return QStringLiteral("ДОКУМЕНТ");
    }
}

// A buffer line in one of the three read formats: as sent, text only
// (control characters dropped, trailing blanks cut), all characters
// (control characters shown as "[XX]").
QString BufferText(const QString &text, int format)
{
    if (format == 0)
        return text;
    QString r;
    // For "A", a tab and a blank, format 1 gives "A" and format 2 gives "A[09] " with the blank
    // kept.
    for (const QChar c : text) {
        if (c.unicode() >= 0x20)
            r += c;
        else if (format == 2)
            r += QString::asprintf("[%02X]", c.unicode());
    }
    // Cut after the control characters are gone, so blanks that stood before a final control
    // character go too.
    if (format == 1) {
        while (r.endsWith(QLatin1Char(' ')))
            r.chop(1);
    }
    return r;
}

} // namespace

// Runs the printer's operations and gives nullopt for others. Most of those that print call
// FlushDelayed first, so that lines held back by DelayedPrint come out before what was sent after
// them.
std::optional<int> EmulatedRegister::RunPrinting(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::PrintString:
        return PrintText(state, 1, PrintKind::Text, Flags(state, true), state.CarryStrings);
    case KelvoOp::PrintStringWithWrap:
        return PrintText(state, 1, PrintKind::Text, Flags(state, true), true);
    case KelvoOp::PrintStringWithFont:
        return PrintText(state, state.FontType, PrintKind::Text, Flags(state, false), state.CarryStrings);
    case KelvoOp::PrintWideString:
        return PrintText(state, 1, PrintKind::Bold, Flags(state, false), state.CarryStrings);
    case KelvoOp::OpenNonfiscalDocument:
        // A document can be opened from modes 2, 3 and 4. The mode is saved, since closing has to
        // bring back the same shift state.
        if (FNonfiscalOpen || FMode == MODE_DOCUMENT_OPEN)
            return E_MODE;
        if (FMode != MODE_SHIFT_OPEN && FMode != MODE_SHIFT_OPEN_24H && FMode != MODE_SHIFT_CLOSED)
            return E_MODE;
        FModeBeforeDocument = FMode;
        FMode = MODE_DOCUMENT_OPEN;
        FNonfiscalOpen = true;
        return 0;
    case KelvoOp::CloseNonFiscalDocument:
        if (!FNonfiscalOpen)
            return E_MODE;
        // The delayed lines belong to this document, so they are printed before it closes.
        FlushDelayed();
        FNonfiscalOpen = false;
        FMode = FModeBeforeDocument;
        return 0;
    case KelvoOp::PrintDocumentTitle:
        FlushDelayed();
        // The title shows the caller's number padded to four digits, 42 as 0042.
        // OpenDocumentNumber returns the register's own counter, raised by this call.
        AddPrinted({1, QStringLiteral("%1 №%2").arg(state.DocumentName).arg(state.DocumentNumber, 4, 10, QLatin1Char('0')),
                    PrintKind::Title});
        state.OpenDocumentNumber = ++FStatus.openDocumentNumber;
        return 0;
    case KelvoOp::PrintCliche:
        FlushDelayed();
        // value() gives a default table when table 14 is absent, so the lines come out empty
        // instead of the operation failing.
        AddPrinted({1, FTables.value(14).values.value({1, 7}).toString(), PrintKind::Cliche});
        AddPrinted({1, FTables.value(14).values.value({1, 9}).toString(), PrintKind::Cliche});
        return 0;
    case KelvoOp::PrintTrailer:
        FlushDelayed();
        AddPrinted({1, QStringLiteral("СПАСИБО ЗА ПОКУПКУ"), PrintKind::Trailer});
        return 0;
    case KelvoOp::FinishDocument:
        if (state.FinishDocumentMode != 0 && state.FinishDocumentMode != 1)
            return E_PARAM;
        FlushDelayed();
        // Mode 0 only prints what was delayed; mode 1 adds the trailer.
        if (state.FinishDocumentMode == 1)
            AddPrinted({1, QStringLiteral("СПАСИБО ЗА ПОКУПКУ"), PrintKind::Trailer});
        return 0;
    case KelvoOp::PrintAttribute: return PrintAttribute(state);
    case KelvoOp::FeedDocument: return FeedDocument(state);
    case KelvoOp::CutCheck:
        // A model without parameter 35 gives an invalid QVariant, which reads as false, so cutting
        // is then not supported.
        if (!FModelParams.value(35).toBool())
            return KELVO_E_NOTSUPPORTED;
        FlushDelayed();
        AddPrinted({1, state.CutType ? QStringLiteral("partial") : QStringLiteral("full"), PrintKind::Cut});
        return 0;
    case KelvoOp::Test:
        if (state.RunningPeriod < 1 || state.RunningPeriod > 99)
            return E_PARAM;
        // The run is a flag and one journal entry; the flag stays set until InterruptTest.
        FTestRunning = true;
        AddPrinted({1, QStringLiteral("ТЕХНОЛОГИЧЕСКИЙ ПРОГОН %1 МИН").arg(state.RunningPeriod), PrintKind::Test});
        return 0;
    case KelvoOp::InterruptTest:
        FTestRunning = false;
        return 0;
    case KelvoOp::ContinuePrint:
        // Accepted only while the register waits for it in submode 3. Leaving the submode also
        // prints the delayed lines.
        if (FAdvancedMode != ADVANCED_WAIT_CONTINUE)
            return E_SUBMODE;
        FAdvancedMode = 0;
        FlushDelayed();
        return 0;
    case KelvoOp::JournalOperation: return JournalOperation(state);
    // PrintBufferLineNumber gets all lines in the buffer and LineNumber the printed ones: five
    // lines with two still delayed give 5 and 3.
    case KelvoOp::ReadPrintBufferLineNumber: {
        int printed = 0;
        for (const BufferLine &l : FPrintBuffer)
            printed += l.printed ? 1 : 0;
        state.PrintBufferLineNumber = int(FPrintBuffer.size());
        state.LineNumber = printed;
        return 0;
    }
    case KelvoOp::ReadPrintBufferLine: return ReadBufferLine(state);
    // Delayed lines live in this buffer, so those not printed yet are dropped with it.
    case KelvoOp::ClearPrintBuffer:
        FPrintBuffer.clear();
        return 0;
    case KelvoOp::DBQueryDocumentsInSession: return QueryDocuments(state);
    // Both operations take from the cursor that DBQueryDocumentsInSession filled, so mixing them
    // never gives the same entry twice.
    case KelvoOp::DBGetNextDocument: return NextDocument(state, false);
    case KelvoOp::DBPrintNextDocument: return NextDocument(state, true);
    default: return std::nullopt;
    }
}

// Lines flagged for the journal are also copied to the control tape, as text only.
void EmulatedRegister::AddPrinted(const PrintedLine &line)
{
    FPrinted.append(line);
    if (line.flags & pfJournal)
        FJournalTape.append(line.text);
}

// Prints the delayed lines in the order they were sent. They stay in the buffer marked as printed,
// so a second call does not print them again.
void EmulatedRegister::FlushDelayed()
{
    for (BufferLine &l : FPrintBuffer) {
        if (!l.printed) {
            l.printed = true;
            AddPrinted(l.line);
        }
    }
}

// Splits the text into lines, fits them to the font's width and puts each in the buffer, and
// prints them at once unless they are delayed. The font and station tests come first, so a refused
// call leaves paper and buffer as they were.
int EmulatedRegister::PrintText(KelvoState &state, int font, PrintKind kind, unsigned flags, bool wrap)
{
    auto f = FFonts.find(font);
    if (f == FFonts.end())
        return E_PARAM;
    if (!(flags & (pfReceipt | pfJournal | pfSlip)))
        return E_PARAM; // no station to print on
    // Characters per line: FPrintWidth 576 and charWidth 12 give 48, or 24 in bold. A width of 0
    // means no limit is known, and lines are then taken whole.
    int width = f->charWidth > 0 ? FPrintWidth / f->charWidth : 0;
    if (kind == PrintKind::Bold)
        width /= 2;
    QStringList lines;
    for (const QString &line : SplitLines(state.StringForPrinting)) {
        if (!wrap || width < 1 || line.size() <= width) {
            // Without wrapping the printer cuts what does not fit.
            lines.append(width >= 1 ? line.left(width) : line);
            continue;
        }
        // At width 48 a line of 100 characters becomes 48, 48 and 4. Empty lines never get here,
        // where they would vanish; the branch above keeps them.
        for (int pos = 0; pos < line.size(); pos += width)
            lines.append(line.mid(pos, width));
    }
    const bool delayed = flags & pfDelayed;
    // Lines printed at once must not overtake those delayed earlier. A delayed call leaves them
    // waiting and joins the queue.
    if (!delayed)
        FlushDelayed();
    for (const QString &text : lines) {
        const PrintedLine printed = Entry(font, text, kind, flags);
        if (!delayed)
            AddPrinted(printed);
        // The whole entry is kept beside the text, so FlushDelayed can print it later with its own
        // font and flags.
        FPrintBuffer.append({text, printed, !delayed});
    }
    // The buffer keeps the latest lines; printed ones make room first.
    while (FPrintBuffer.size() > PrintBufferCapacity) {
        // Looks for the oldest printed line and passes over delayed ones before it, since removing
        // those would lose text not yet on paper.
        int drop = 0;
        while (drop < FPrintBuffer.size() - 1 && !FPrintBuffer[drop].printed)
            ++drop;
        FPrintBuffer.removeAt(drop);
    }
    return 0;
}

int EmulatedRegister::PrintAttribute(KelvoState &state)
{
    if (state.AttributeNumber < 0 || state.AttributeNumber > 255)
        return E_PARAM;
    FlushDelayed();
    // A value of several lines makes one entry per line, each with the same attribute number.
    for (const QString &line : SplitLines(state.AttributeValue))
        AddPrinted(Entry(1, line, PrintKind::Attribute, pfReceipt, state.AttributeNumber));
    return 0;
}

int EmulatedRegister::FeedDocument(KelvoState &state)
{
    if (state.StringQuantity < 1 || state.StringQuantity > 255)
        return E_PARAM;
    // Only the station flags matter for a feed: DelayedPrint has no effect on it, and with no
    // station chosen it is refused.
    const unsigned flags = Flags(state, false) & (pfReceipt | pfJournal | pfSlip);
    if (!flags)
        return E_PARAM;
    // Earlier lines must come out above the feed. The entry then goes straight to FPrinted,
    // because AddPrinted would copy the line count to the control tape as text when the journal is
    // chosen.
    FlushDelayed();
    // One entry for the whole feed: its line count.
    FPrinted.append(Entry(1, QString::number(state.StringQuantity), PrintKind::Feed, flags));
    return 0;
}

int EmulatedRegister::ReadBufferLine(KelvoState &state)
{
    if (state.PrintBufferFormat < 0 || state.PrintBufferFormat > 2)
        return E_PARAM;
    // Lines count from 0, so the last one is the total from ReadPrintBufferLineNumber minus 1.
    if (state.LineNumber < 0 || state.LineNumber >= FPrintBuffer.size())
        return E_PARAM;
    state.StringForPrinting = BufferText(FPrintBuffer[state.LineNumber].text, state.PrintBufferFormat);
    return 0;
}

int EmulatedRegister::JournalOperation(KelvoState &state)
{
    switch (state.OperationType) {
    case 0: {
        // Delayed journal lines reach the tape only when they are flushed, so this comes before
        // the tape is copied. The copy goes straight to FPrinted and the tape itself is kept;
        // operation type 1 clears it.
        FlushDelayed();
        const QStringList tape = FJournalTape;
        FPrinted.append({1, QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА"), PrintKind::Journal});
        for (const QString &line : tape)
            FPrinted.append({1, line, PrintKind::Journal});
        return 0;
    }
    case 1:
        FJournalTape.clear();
        return 0;
    default:
        return E_PARAM;
    }
}

int EmulatedRegister::QueryDocuments(KelvoState &state)
{
    // Cleared before the tests, so after a failed query NextDocument reports the end instead of
    // giving documents of an earlier one.
    FDBCursor.clear();
    // An empty path is accepted; any other must be an existing directory.
    if (!state.DBFilePath.isEmpty() && !QFileInfo(state.DBFilePath).isDir())
        return KELVO_E_DBPATH;
    const QString serial = FTables.value(14).values.value({1, 4}).toString();
    // An empty SerialNumber matches any storage.
    if (!state.SerialNumber.isEmpty() && state.SerialNumber != serial)
        return 0; // another storage's database: nothing stored
    const QList<ReceiptDocument> documents = ReceiptDatabase();
    // The cursor holds copies of the session's documents. A session without any still returns 0,
    // and the first NextDocument then gives KELVO_E_DBEND.
    for (const ReceiptDocument &d : documents)
        if (d.session == state.SessionNumber)
            FDBCursor.append(d);
    return 0;
}

// Takes the next document off the cursor, puts its data into the state and, when print is set,
// prints a short form of it. Each call uses up one entry, so going back needs a new query.
int EmulatedRegister::NextDocument(KelvoState &state, bool print)
{
    if (FDBCursor.isEmpty())
        return KELVO_E_DBEND;
    const ReceiptDocument d = FDBCursor.takeFirst();
    const TDateTime at = DateTimeToTDateTime(d.dateTime);
    state.SessionNumber = d.session;
    state.DocumentNumber = d.number;
    state.DBDocType = d.type;
    // A TDateTime counts days, with the time of day as the fraction: 45000.75 splits into date
    // 45000 and time 0.75, which is 18:00.
    state.Date = std::floor(at);
    state.Time = at - std::floor(at);
    state.Summ1 = d.total;
    if (print) {
        const auto line = [this](const QString &text) { AddPrinted({1, text, PrintKind::Document}); };
        line(QStringLiteral("СМЕНА %1/ФД %2").arg(d.session).arg(d.number));
        line(d.dateTime.toString(QStringLiteral("dd.MM.yy hh:mm")));
        line(QStringLiteral("КАССОВЫЙ ЧЕК/") + DocTypeText(d.type));
        line(QStringLiteral("ИТОГ =") + QString::asprintf("%.2f", d.total.ToDouble()));
    }
    return 0;
}

// Delayed lines are included before they are printed, and texts appear as wrapped or cut to the
// width.
QStringList EmulatedRegister::PrintBuffer() const
{
    std::lock_guard<std::mutex> lock(FLock);
    QStringList lines;
    for (const BufferLine &l : FPrintBuffer)
        lines.append(l.text);
    return lines;
}

bool EmulatedRegister::NonfiscalDocumentOpen() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FNonfiscalOpen;
}

bool EmulatedRegister::TestRunning() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTestRunning;
}

// The cursor of a query already made is not touched.
void EmulatedRegister::AddReceiptDocument(const ReceiptDocument &document)
{
    std::lock_guard<std::mutex> lock(FLock);
    FReceiptDB.append(document);
}

// The same cell that QueryDocuments compares SerialNumber with, so a query given this value passes
// that test.
QString EmulatedRegister::ReceiptDBSerial() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTables.value(14).values.value({1, 4}).toString();
}
