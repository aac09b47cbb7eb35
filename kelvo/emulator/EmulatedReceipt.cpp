// The register's receipts: opening, items, subtotal, the three closings, cash
// deposit and withdrawal, continued printing, the copy of the last document
// and the non-clearable totals.

#include "kelvo/emulator/EmulatedReceipt.h"

#include <cmath>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

// Zero stands for success throughout, so these values go straight back as an operation's result.
enum : int {
    E_FS_STATE = 2,  // the fiscal storage is not in its fiscal mode
    E_NODATA = 8,    // nothing printed yet to copy
    E_PARAM = 51,
    E_PAYMENT = 69,  // the payments do not cover the total
    E_CASH = 70,     // not that much cash in the drawer
    E_MODE = 115,    // no open shift, no open receipt, or a receipt open already
    E_NONCASH = 142, // more paid without cash than the total
};

// While a receipt is open, mode 8 replaces 2 or 3 in FMode. The shift mode it hides is kept in the
// receipt's shiftMode.
enum : int {
    MODE_SHIFT_OPEN = 2,
    MODE_SHIFT_OPEN_24H = 3,
    MODE_DOCUMENT_OPEN = 8,
};

// Amounts stay far below what the VLN tags and the sums can hold.
constexpr int64_t MaxKopecks = 0xFFFFFFFFFFll;

// A kopeck is 100 raw units. Integer division truncates towards zero, so half a kopeck is added
// away from zero first: raw 12350 gives 124, 12349 gives 123 and -12350 gives -124.
int64_t Kopecks(Currency value)
{
    const int64_t raw = value.Raw();
    return (raw + (raw >= 0 ? 50 : -50)) / 100;
}

// Exact inverse of Kopecks for whole kopecks, so an amount sent out through the state and read
// back does not drift.
Currency FromKopecks(int64_t kopecks)
{
    return Currency::FromRaw(kopecks * 100);
}

// The magnitude is taken in unsigned arithmetic, because negating the lowest int64_t would
// overflow. The kopecks are padded to two digits: -5 becomes "-0.05".
QString Money(int64_t kopecks)
{
    const QString sign = kopecks < 0 ? QStringLiteral("-") : QString();
    const uint64_t v = kopecks < 0 ? 0 - uint64_t(kopecks) : uint64_t(kopecks);
    return sign + QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QLatin1Char('0'));
}

// Positive decimal digits only.
bool ParseCount(const QString &text, int64_t &value)
{
    // Twelve digits fit easily in 64 bits, so the conversion below cannot overflow and needs no
    // check of its own.
    if (text.isEmpty() || text.size() > 12)
        return false;
    // Comparing with the ASCII digits also keeps out signs, blanks and decimal points.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toLongLong();
    return value > 0;
}

// The open-document mode does not count as an open shift here. That is how a second opening or a
// cash operation is refused during a receipt.
bool ShiftOpen(int mode)
{
    return mode == MODE_SHIFT_OPEN || mode == MODE_SHIFT_OPEN_24H;
}

// Indexed by operationType - 1, so the order must follow the format's coding and not the CheckType
// coding used at opening.
const char *const OperationTitles[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};

const char *const VatTitles[] = {"НДС 20%", "НДС 10%", "НДС 0%", "БЕЗ НДС", "НДС 20/120", "НДС 10/110",
                                 "НДС 5%", "НДС 7%", "НДС 5/105", "НДС 7/107", "НДС 22%", "НДС 22/122"};

} // namespace

int VatRateCode(int taxLine)
{
    // The driver lists 0% and "no VAT" before the computed rates; the format after them.
    static const int codes[] = {0, 1, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12};
    return taxLine >= 1 && taxLine <= 12 ? codes[taxLine] : 0;
}

// An empty result means the operation belongs to another group, and Run goes on to the next one. A
// code, even an error, ends that search.
std::optional<int> EmulatedRegister::RunReceipt(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::OpenCheck: return BeginReceipt(state, false);
    case KelvoOp::FNOpenCheckCorrection: return BeginReceipt(state, true);
    case KelvoOp::FNBeginCorrectionReceipt:
        // Tested ahead of BeginReceipt so that a refused call leaves the caller's CheckType as it
        // was.
        if (FReceipt)
            return E_MODE;
        // The kind is provisional: BuildCorrection replaces it with the calculation sign when the
        // receipt is formed.
        state.CheckType = 0;
        return BeginReceipt(state, true);
    // The number is how many Summ fields the version reads. A count of 1 also selects the short
    // form without correction and taxation types.
    case KelvoOp::FNBuildCorrectionReceipt: return BuildCorrection(state, 1);
    case KelvoOp::FNBuildCorrectionReceipt2: return BuildCorrection(state, 12);
    case KelvoOp::FNBuildCorrectionReceipt3: return BuildCorrection(state, 16);
    case KelvoOp::FNBuildCorrectionReceipt4: return BuildCorrection(state, 18);
    case KelvoOp::FNOperation: return AddItem(state);
    case KelvoOp::CheckSubTotal:
        if (!FReceipt)
            return E_MODE;
        // The result lands in Summ1, which a closing reads as the cash payment and AddItem may
        // read as the item's sum. The caller has to set it again before those calls.
        state.Summ1 = FromKopecks(FReceipt->Total());
        return 0;
    // The number is the count of VAT sums this closing reads.
    case KelvoOp::FNCloseCheckEx: return CloseReceipt(state, 6);
    case KelvoOp::FNCloseCheckEx3: return CloseReceipt(state, 10);
    case KelvoOp::FNCloseCheckEx4: return CloseReceipt(state, 12);
    case KelvoOp::CashIncome: return CashOperation(state, true);
    case KelvoOp::CashOutcome: return CashOperation(state, false);
    case KelvoOp::RepeatDocument: return RepeatDocument();
    case KelvoOp::SysAdminCancelCheck: {
        // The receipt is dropped only after the service operation succeeds; on an error it stays
        // open with its items.
        const int code = RunService(op, state);
        if (code == 0)
            FReceipt.reset();
        return code;
    }
    default:
        return std::nullopt;
    }
}

// Nothing is stored until all checks have passed, so a refused opening leaves both FReceipt and
// FMode unchanged.
int EmulatedRegister::BeginReceipt(KelvoState &state, bool correction)
{
    if (!ShiftOpen(FMode))
        return E_MODE;
    if (!FFiscalStorage.FiscalModeOpen())
        return E_FS_STATE;
    // The opening's coding: 0 income, 1 expense, 2 income return, 3 expense return.
    static const int operationTypes[] = {1, 3, 2, 4};
    // CheckType indexes the table above, so its range is checked first. CheckType 1 gives
    // operation type 3, and 2 gives 2.
    if (state.CheckType < 0 || state.CheckType > 3)
        return E_PARAM;
    EmulatedReceipt receipt;
    receipt.correction = correction;
    receipt.operationType = operationTypes[state.CheckType];
    // Saved before FMode is overwritten, so that a shift past 24 hours returns to mode 3 and not
    // to 2.
    receipt.shiftMode = FMode;
    FReceipt = receipt;
    FMode = MODE_DOCUMENT_OPEN;
    return 0;
}

// The item is built and checked in a local and appended at the very end, so a refused item leaves
// the receipt as it was.
int EmulatedRegister::AddItem(KelvoState &state)
{
    if (!FReceipt)
        return E_MODE;
    ReceiptItem item;
    // An item's kind is the receipt's, in the format's coding (1 to 4).
    if (state.CheckType != FReceipt->operationType)
        return E_PARAM;
    if (state.Tax1 < 1 || state.Tax1 > 12 || state.PaymentTypeSign < 1 || state.PaymentTypeSign > 7
        || state.PaymentItemSign < 1 || state.PaymentItemSign > 33 || state.MeasureUnit < 0
        || state.MeasureUnit > 255 || state.Department < 0 || state.Department > 16)
        return E_PARAM;
    // A longer name is cut without an error.
    item.name = state.StringForPrinting.left(128);
    item.price = Kopecks(state.Price);
    if (item.price < 0 || item.price > MaxKopecks)
        return E_PARAM;
    item.divisional = state.DivisionalQuantity;
    if (item.divisional) {
        // ParseCount refuses zero, so the division below is defined. The numerator may not exceed
        // the denominator, which keeps the quantity above 0 and at most 1.
        if (!ParseCount(state.Numerator, item.numerator) || !ParseCount(state.Denominator, item.denominator)
            || item.numerator > item.denominator)
            return E_PARAM;
        item.quantity = double(item.numerator) / double(item.denominator);
    } else {
        item.quantity = state.Quantity;
        // NaN compares false with everything and would slip through the two range tests, hence the
        // separate finiteness test.
        if (!std::isfinite(item.quantity) || item.quantity <= 0 || item.quantity > 99999999.0)
            return E_PARAM;
    }
    if (state.Summ1Enabled) {
        // A sum given by the caller is taken as it is and is not compared with price times
        // quantity.
        item.sum = Kopecks(state.Summ1);
    } else {
        const double sum = std::round(double(item.price) * item.quantity);
        // Converting a double too large for int64_t is undefined, so an oversized product becomes
        // -1 and the next check refuses it. A price of 333 with quantity 0.5 gives 166.5, rounded
        // to 167.
        item.sum = sum > double(MaxKopecks) ? -1 : int64_t(sum);
    }
    // The running total is bounded as well, so the closing can rely on Total() staying within
    // MaxKopecks.
    if (item.sum < 0 || item.sum > MaxKopecks || FReceipt->Total() + item.sum > MaxKopecks)
        return E_PARAM;
    item.hasTaxSum = state.TaxValueEnabled;
    item.taxSum = Kopecks(state.TaxValue);
    if (item.hasTaxSum && (item.taxSum < 0 || item.taxSum > item.sum))
        return E_PARAM;
    item.tax = state.Tax1;
    item.method = state.PaymentTypeSign;
    item.subject = state.PaymentItemSign;
    item.measure = state.MeasureUnit;
    item.department = state.Department;
    FReceipt->items.append(item);
    return 0;
}

// Works in two halves: every check comes before AddReceipt, then come the drawer, totals, printout
// and results. An error therefore leaves the receipt open, to be closed again with other values.
int EmulatedRegister::CloseReceipt(KelvoState &state, int vatCount)
{
    if (!FReceipt)
        return E_MODE;
    ReceiptClosing closing;
    closing.vatCount = vatCount;
    const Currency payments[] = {state.Summ1, state.Summ2, state.Summ3, state.Summ4, state.Summ5, state.Summ6,
                                 state.Summ7, state.Summ8, state.Summ9, state.Summ10, state.Summ11, state.Summ12,
                                 state.Summ13, state.Summ14, state.Summ15, state.Summ16};
    int64_t paid = 0;
    // Sixteen payments of at most MaxKopecks each cannot overflow the 64-bit sum.
    for (int n = 1; n <= 16; ++n) {
        closing.payments[n] = Kopecks(payments[n - 1]);
        if (closing.payments[n] < 0 || closing.payments[n] > MaxKopecks)
            return E_PARAM;
        paid += closing.payments[n];
    }
    const Currency vat[] = {state.TaxValue1, state.TaxValue2, state.TaxValue3, state.TaxValue4,
                            state.TaxValue5, state.TaxValue6, state.TaxValue7, state.TaxValue8,
                            state.TaxValue9, state.TaxValue10, state.TaxValue11, state.TaxValue12};
    // A version reads only the VAT sums it carries.
    for (int n = 1; n <= vatCount; ++n) {
        closing.vat[n] = Kopecks(vat[n - 1]);
        if (closing.vat[n] < 0 || closing.vat[n] > MaxKopecks)
            return E_PARAM;
    }
    // The rounding to whole roubles takes off kopecks only.
    const int64_t total = FReceipt->Total();
    closing.rounding = state.RoundingSumm;
    // With a total of 12345 kopecks a rounding of 45 leaves 12300. The comparison with the total
    // keeps the result from going negative.
    if (closing.rounding < 0 || closing.rounding > 99 || closing.rounding > total)
        return E_PARAM;
    closing.total = total - closing.rounding;
    // One system of taxation per receipt.
    closing.taxType = state.TaxType;
    // A power of two shares no bit with the number below it: 4 & 3 is 0, but 6 & 5 is 4 and is
    // refused. This leaves 1, 2, 4, 8, 16 and 32.
    if (closing.taxType <= 0 || closing.taxType > 32 || (closing.taxType & (closing.taxType - 1)) != 0)
        return E_PARAM;
    if (paid < closing.total)
        return E_PAYMENT;
    // Change is given in cash alone. Since the other payments cannot exceed the total, the change
    // is never more than the cash handed over.
    if (paid - closing.payments[1] > closing.total)
        return E_NONCASH;
    // For a total of 10000, cash 5000 and card 8000 make 13000 paid and 3000 change, so the drawer
    // moves by 2000.
    closing.change = paid - closing.total;
    // Cash goes into the drawer on income and expense returns, out of it on the others.
    const int64_t cash = closing.payments[1] - closing.change;
    const bool cashIn = FReceipt->operationType == 1 || FReceipt->operationType == 4;
    if (!cashIn && cash > FCash)
        return E_CASH;

    const FiscalDocument &doc = FFiscalStorage.AddReceipt(*FReceipt, closing);
    FCash += cashIn ? cash : -cash;
    // The kind's non-clearable total (the first of its sums).
    QList<Currency> &sums = FNonClearable[FReceipt->operationType];
    // The list may still be empty for this kind, and the first element is written just below.
    if (sums.size() < 16)
        sums.resize(16);
    sums[0] = sums[0] + FromKopecks(closing.total);

    QStringList lines{FReceipt->correction ? QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ") : QStringLiteral("КАССОВЫЙ ЧЕК"),
                      QString::fromUtf8(OperationTitles[FReceipt->operationType - 1])};
    for (const ReceiptItem &item : FReceipt->items) {
        lines.append(item.name);
        const QString quantity = item.divisional ? QStringLiteral("%1/%2").arg(item.numerator).arg(item.denominator)
                                                 : QString::number(item.quantity, 'g', 12);
        lines.append(QStringLiteral("%1 X %2").arg(quantity, Money(item.price)));
        lines.append(QStringLiteral("%1 =%2").arg(QString::fromUtf8(VatTitles[item.tax - 1]), Money(item.sum)));
    }
    if (closing.rounding)
        lines.append(QStringLiteral("ОКРУГЛЕНИЕ =%1").arg(Money(closing.rounding)));
    lines.append(QStringLiteral("ИТОГ =%1").arg(Money(closing.total)));
    // Payments 2 to 13 are printed as one line, and lines with a zero amount are left out.
    const QPair<const char *, int64_t> paidBy[] = {{"НАЛИЧНЫМИ", closing.payments[1]},
                                                   {"БЕЗНАЛИЧНЫМИ", closing.Electronic()},
                                                   {"АВАНС", closing.payments[14]},
                                                   {"КРЕДИТ", closing.payments[15]},
                                                   {"ВСТРЕЧНОЕ ПРЕДОСТАВЛЕНИЕ", closing.payments[16]},
                                                   {"СДАЧА", closing.change}};
    for (const auto &[title, kopecks] : paidBy)
        if (kopecks)
            lines.append(QStringLiteral("%1 =%2").arg(QString::fromUtf8(title), Money(kopecks)));
    for (int n = 1; n <= vatCount; ++n)
        if (closing.vat[n])
            lines.append(QStringLiteral("СУММА %1 =%2").arg(QString::fromUtf8(VatTitles[n - 1]), Money(closing.vat[n])));
    lines.append(QStringLiteral("СНО: %1").arg(closing.taxType));
    lines.append(QStringLiteral("ФД: %1").arg(doc.number));
    lines.append(QStringLiteral("ФП: %1").arg(doc.fiscalSign));
    PrintDocument(lines);

    state.Change = FromKopecks(closing.change);
    state.DocumentNumber = int(doc.number);
    state.FiscalSign = int(doc.fiscalSign);
    state.ReceiptNumber = FFiscalStorage.ReceiptNumber();
    // The mode is read from the receipt, so this must come before the reset.
    FMode = FReceipt->shiftMode;
    FReceipt.reset();
    return 0;
}

// Forms the whole correction in one call from the sums in the state, with or without a receipt
// begun earlier. One that already holds items is refused here; CloseReceipt handles those.
int EmulatedRegister::BuildCorrection(KelvoState &state, int sumCount)
{
    // A correction receipt not begun is begun by its forming.
    if (FReceipt && (!FReceipt->correction || !FReceipt->items.isEmpty()))
        return E_MODE;
    // A receipt already begun passed these two checks in BeginReceipt.
    if (!FReceipt) {
        if (!ShiftOpen(FMode))
            return E_MODE;
        if (!FFiscalStorage.FiscalModeOpen())
            return E_FS_STATE;
    }
    CorrectionClosing closing;
    closing.count = sumCount;
    const Currency sums[] = {state.Summ1,  state.Summ2,  state.Summ3,  state.Summ4,  state.Summ5,  state.Summ6,
                             state.Summ7,  state.Summ8,  state.Summ9,  state.Summ10, state.Summ11, state.Summ12,
                             state.Summ13, state.Summ14, state.Summ15, state.Summ16, state.Summ17, state.Summ18};
    for (int n = 1; n <= sumCount; ++n) {
        closing.summ[n] = Kopecks(sums[n - 1]);
        if (closing.summ[n] < 0 || closing.summ[n] > MaxKopecks)
            return E_PARAM;
    }
    if (sumCount == 1) {
        // Here CheckType holds the calculation sign itself, 1 or 3, not the opening's 0 to 3
        // coding. The correction and taxation types keep their "not sent" defaults.
        closing.calculationSign = state.CheckType;
    } else {
        closing.calculationSign = state.CalculationSign;
        closing.correctionType = state.CorrectionType;
        closing.taxType = state.TaxType;
        if (closing.correctionType < 0 || closing.correctionType > 1 || closing.taxType <= 0
            || closing.taxType > 32 || (closing.taxType & (closing.taxType - 1)) != 0)
            return E_PARAM;
    }
    if (closing.calculationSign != 1 && closing.calculationSign != 3)
        return E_PARAM;
    EmulatedReceipt receipt;
    if (FReceipt)
        receipt = *FReceipt;
    else
        receipt.shiftMode = FMode;
    receipt.correction = true;
    receipt.operationType = closing.calculationSign;

    const FiscalDocument &doc = FFiscalStorage.AddCorrection(receipt, closing);
    PrintDocument({QStringLiteral("КАССОВЫЙ ЧЕК КОРРЕКЦИИ"),
                   QString::fromUtf8(OperationTitles[closing.calculationSign - 1]),
                   QStringLiteral("ИТОГ =%1").arg(Money(closing.summ[1])), QStringLiteral("ФД: %1").arg(doc.number),
                   QStringLiteral("ФП: %1").arg(doc.fiscalSign)});
    state.DocumentNumber = int(doc.number);
    state.FiscalSign = int(doc.fiscalSign);
    state.ReceiptNumber = FFiscalStorage.ReceiptNumber();
    FMode = receipt.shiftMode;
    FReceipt.reset();
    return 0;
}

// Shares the drawer amount with CloseReceipt. Both refuse to pay out more than it holds.
int EmulatedRegister::CashOperation(KelvoState &state, bool income)
{
    if (!ShiftOpen(FMode))
        return E_MODE;
    const int64_t sum = Kopecks(state.Summ1);
    if (sum <= 0 || sum > MaxKopecks)
        return E_PARAM;
    if (!income && sum > FCash)
        return E_CASH;
    FCash += income ? sum : -sum;
    PrintDocument({income ? QStringLiteral("ВНЕСЕНИЕ") : QStringLiteral("ВЫПЛАТА"),
                   QStringLiteral("СУММА =%1").arg(Money(sum)), QStringLiteral("НАЛИЧНОСТЬ В КАССЕ =%1").arg(Money(FCash))});
    return 0;
}

// Adds to the running printout but replaces the last document, so a document must be printed
// through here if RepeatDocument is to copy it.
void EmulatedRegister::PrintDocument(const QStringList &lines)
{
    for (const QString &line : lines)
        FPrinted.append(PrintedLine{1, line});
    FLastDocument = lines;
}

int EmulatedRegister::RepeatDocument()
{
    if (FLastDocument.isEmpty())
        return E_NODATA;
    // Appended directly and not through PrintDocument, so the heading does not become part of the
    // last document and a second copy carries it once.
    FPrinted.append(PrintedLine{1, QStringLiteral("КОПИЯ")});
    for (const QString &line : FLastDocument)
        FPrinted.append(PrintedLine{1, line});
    return 0;
}

// Tags reach the receipt and the FSent log together. With no receipt open the tag is only logged
// and the call succeeds; an item tag before the first item is refused and not logged.
int EmulatedRegister::DeliverTag(const QByteArray &tlv, bool operation)
{
    if (FReceipt) {
        if (operation) {
            // An item's tag follows the item it belongs to.
            if (FReceipt->items.isEmpty())
                return E_MODE;
            FReceipt->items.last().tags += tlv;
        } else {
            FReceipt->tags += tlv;
        }
    }
    FSent.append(SentTag{operation, tlv});
    return 0;
}

// Hands out a copy, so the caller may go on reading it while later operations change the receipt.
std::optional<EmulatedReceipt> EmulatedRegister::OpenReceipt() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FReceipt;
}

int64_t EmulatedRegister::CashInDrawer() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FCash;
}
