/*
 * Turns a run of TLV items into a flat node array in preorder and renders tag values as text.
 * Parse recycles the previous tree's node array, clears the tree and hands the bytes to ParseTags,
 * where TNodeBuilder fills an array that the item list adopts together with its buffer and
 * dictionary snapshot. ItemsToText walks that list, which calls back into AppendTagLine and
 * AppendValueText. A length or nesting error is thrown only after the nodes read so far are in the
 * list, so a partial tree stays readable.
 */
#include "testbench/fiscal-data/TLVParser.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "platform/Exceptions.h"
#include "shared/BinUtils.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVStore.h"

namespace {

[[noreturn]] void RaiseLengthError()
{
    throw Exception(QStringLiteral("TLV length error"));
}

// Fills the buffer from its right end, since division yields the lowest digit first. Twenty places
// hold the largest quint64, 18446744073709551615, and the do loop runs once for 0, so that zero
// gives "0".
void AppendUnsigned(QString &out, quint64 n)
{
    char16_t digits[20];
    int at = 20;
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    out.append(QStringView(digits + at, 20 - at));
}

void AppendSigned(QString &out, qint64 n)
{
    if (n < 0) {
        out += QLatin1Char('-');
        // Negated as unsigned, because the lowest qint64 has no positive counterpart and -n would
        // overflow.
        AppendUnsigned(out, quint64(0) - quint64(n));
    } else {
        AppendUnsigned(out, quint64(n));
    }
}

// Amount in kopecks as roubles, two decimals, always ".".
QString KopecksToText(qint64 n)
{
    // The sign is kept apart because the whole roubles of a small amount are 0 and cannot carry
    // it: -5 has magnitude 5, roubles 0 and cents 5, which gives "-0.05".
    const bool negative = n < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(n) : quint64(n);
    const quint64 cents = magnitude % 100;
    QString text = QString::number(magnitude / 100) + QLatin1Char('.')
                   + (cents < 10 ? QStringLiteral("0") : QString()) + QString::number(cents);
    return negative ? QLatin1Char('-') + text : text;
}

QStringView Trimmed(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && s[end - 1] <= QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

// The user's long time format without its time zone.
QString LongTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// Rounds to whole seconds first. C++ division truncates towards zero, hence the step back for
// negative values: -0.25 gives -21600 seconds, then day -1 and 64800 seconds, that is 1899-12-29
// 18:00.
QDateTime FromTDateTime(double value)
{
    const qint64 totalSeconds = qint64(std::llround(value * 86400.0));
    qint64 days = totalSeconds / 86400;
    qint64 seconds = totalSeconds % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

QString DateText(const QByteArray &data, bool withTime)
{
    const QDateTime dt = FromTDateTime(TFormatTLV::ValueTLV2UnixTime(data));
    const QLocale locale;
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    if (withTime && dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dt.time(), LongTimeFormat(locale));
    return text;
}

} // namespace

// ---- renderers ----

QString CalcTypeToStr(int Value)
{
    static constexpr TValueText CalcTypeTexts[] = {
        {1, "Приход"}, {2, "Возврат прихода"}, {3, "Расход"}, {4, "Возврат расхода"}};
    if (const TValueText *row = FindValueText(CalcTypeTexts, Value))
        return GetRes(row->Text);
    return GetRes("Неизв. тип: ") + QString::number(Value);
}

QString ReasonCodeToStr(quint32 Value)
{
    if (Value == 0)
        return QStringLiteral("0");
    QString text;
    // Bit positions are printed counting from 1: 5 has bits 0 and 2 set and gives "1,3".
    for (int bit = 0; bit < 32; ++bit) {
        if (Value & (quint32(1) << bit)) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += QString::number(bit + 1);
        }
    }
    return text;
}

QString TaxSystemToStr(int Value)
{
    if (Value == 0)
        return GetRes("Нет");
    static const char *const names[] = {"ОБЩ.", "УД", "УДМР", "ЕНВД", "ЕСН", "ПСН"};
    QString text;
    for (int bit = 0; bit < 6; ++bit) {
        if (Value & (1 << bit)) {
            if (!text.isEmpty())
                text += QLatin1Char('+');
            text += GetRes(names[bit]);
        }
    }
    return text;
}

QString FFDVerToStr(int Value)
{
    static constexpr TValueText FFDVersionTexts[] = {{1, "1.0"}, {2, "1.05"}, {3, "1.1"}, {4, "1.2"}};
    if (const TValueText *row = FindValueText(FFDVersionTexts, Value))
        return QString::fromUtf8(row->Text);
    return QString::number(Value);
}

QString Trim2(const QString &S)
{
    return Trimmed(S).toString();
}

// ---- node text ----

QByteArray SharedSlice(const QByteArray &whole, qsizetype at, qsizetype len)
{
    // Len bytes from At on, sharing Whole's buffer instead of copying (like
    // fromRawData, not followed by a '\0'); Whole must own its buffer.
    if (len <= 0)
        return QByteArray();
    QByteArray::DataPointer d = const_cast<QByteArray &>(whole).data_ptr(); // one reference more
    // Only this handle's start and length move; Whole keeps its own. The shared reference count
    // keeps the buffer alive while a slice of it exists.
    d.ptr += at;
    d.size = len;
    return QByteArray(std::move(d));
}

void AppendValueText(QString &out, int tagId, quint32 type, const QByteArray &data)
{
    const qint64 n = TFormatTLV::ValueTLV2Int(data);
    switch (type) {
    case ttByte:
        AppendSigned(out, n);
        switch (tagId) {
        case 1054:
            out += QLatin1String(" (") + CalcTypeToStr(int(n)) + QLatin1Char(')');
            break;
        case 1055:
        case 1062:
            out += QLatin1String(" (") + TaxSystemToStr(int(n)) + QLatin1Char(')');
            break;
        case 1189:
        case 1209:
            out += QLatin1String(" (") + FFDVerToStr(int(n)) + QLatin1Char(')');
            break;
        default:
            break;
        }
        return;
    case ttUInt16:
        AppendUnsigned(out, quint32(n));
        return;
    case ttUInt32:
        if (tagId == 1205)
            out += ReasonCodeToStr(quint32(n));
        else
            AppendUnsigned(out, quint32(n));
        return;
    case ttVLN:
        // These two tags are printed as plain integers; other values of this type are taken as
        // kopecks, so 12345 becomes "123.45".
        if (tagId == 1293 || tagId == 1294)
            out += QLatin1String(Int64ToStr(n));
        else
            out += KopecksToText(n);
        return;
    case ttFVLNOld:
    case ttFVLN:
        out += TFormatTLV::ValueTLV2FVLNstr(data);
        return;
    case ttUnixTime:
        out += DateText(data, tagId != 1098 && tagId != 1178);
        return;
    case ttString:
        out += Trimmed(TFormatTLV::ValueTLV2ASCII(data));
        return;
    case ttByteArray:
        // Six bytes are needed because the sign is read from data[2] to data[5]: 00 00 00 00 01 02
        // gives 258, followed by all bytes in hex. A shorter value falls through to plain hex.
        if (tagId == 1077 && data.size() >= 6) {
            // The fiscal sign: bytes 2 to 5, most significant first.
            const quint32 sign = (quint32(quint8(data[2])) << 24) | (quint32(quint8(data[3])) << 16)
                                 | (quint32(quint8(data[4])) << 8) | quint32(quint8(data[5]));
            AppendUnsigned(out, sign);
            out += QLatin1String(" (") + QLatin1String(StrToHex2(data)) + QLatin1Char(')');
            return;
        }
        out += QLatin1String(StrToHex(data));
        return;
    default:
        return;
    }
}

void AppendTagLine(QString &out, bool showNumber, int tagId, const TTagInfo &info, const QByteArray &data,
                   qint32 dataLen)
{
    if (showNumber) {
        AppendSigned(out, tagId);
        out += QLatin1Char(',');
    }
    if (info.TagType == ttUnknown) {
        out += GetRes("НЕИЗВЕСТНЫЙ ТЕГ");
        return;
    }
    out += info.ShortDescription;
    out += QLatin1Char(':');
    // Fewer bytes than declared, as when the input ends inside the value: an error text is shown
    // instead of a number or string made from the part that is left.
    if (data.size() < dataLen)
        out += GetRes("Ошибка! Некорректная длина");
    else
        AppendValueText(out, tagId, info.TagType, data);
}

QString TTLVTag::GetText() const
{
    QString text;
    AppendValueText(text, FInfo.TagID, FInfo.TagType, FData);
    return text;
}

QString TTLVTag::GetText2(bool ShowNumber) const
{
    QString line;
    AppendTagLine(line, ShowNumber, FInfo.TagID, FInfo, FData, FDataLen);
    return line;
}

// ---- parser ----

namespace {

// Writes the nodes of one level and, depth first, of the structures in it.
// Without a node array it only counts them, so that the store can be
// allocated once at its exact size; both runs fail at the same item. With an
// array that turns out too small it stops with TFull.
class TNodeBuilder
{
public:
    // Not derived from Exception, so the handler that keeps partial trees lets it pass to
    // ParseTags, which then allocates an exact array.
    struct TFull
    {};

    TNodeBuilder(const QByteArray &buffer, const TTLVDictionary &dictionary, TTLVNode *nodes, quint32 capacity,
                 std::vector<quint32> *topLevel)
        : FBytes(reinterpret_cast<const uchar *>(buffer.constData())), FDictionary(dictionary), FNodes(nodes),
          FCapacity(capacity), FTopLevel(topLevel)
    {}

    void Level(qsizetype begin, qsizetype end, int depth, quint32 parent);

    quint32 Count = 0;

private:
    const uchar *FBytes;
    const TTLVDictionary &FDictionary;
    TTLVNode *FNodes;
    quint32 FCapacity;
    std::vector<quint32> *FTopLevel; // gets the nodes of the first level
};

// Reads the items between begin and end and recurses into each structure. An empty range is valid
// and adds no node; depth 0 is the top level, and parent is the index of the enclosing structure
// or None.
void TNodeBuilder::Level(qsizetype begin, qsizetype end, int depth, quint32 parent)
{
    if (begin == end)
        return;
    // Only the start of a level must hold a full header. A shorter rest after at least one item
    // becomes a last node, with zero for the header bytes that are lacking and no value.
    if (end - begin < TLVHeaderSize)
        RaiseLengthError();
    if (depth > TTLVParser::MaxNestingDepth)
        throw Exception(QStringLiteral("TLV nesting too deep"));
    quint32 previous = TTLVNode::None;
    qsizetype p = begin;
    while (p < end) {
        // Of the header bytes that are there.
        const uchar *header = FBytes + p;
        const qsizetype left = end - p;
        quint16 number;
        quint16 declared;
        if (left >= TLVHeaderSize) {
            number = quint16(header[0] | header[1] << 8);
            declared = quint16(header[2] | header[3] << 8);
        } else {
            number = quint16(header[0] | (left > 1 ? header[1] << 8 : 0));
            declared = left > 2 ? header[2] : 0;
        }
        // Both are clamped to the level's end: with 10 bytes declared and 6 left, present is 6 and
        // the node keeps 10 as DataLen, by which AppendTagLine recognises the cut.
        const qsizetype at = std::min<qsizetype>(p + TLVHeaderSize, end);
        const quint16 present = quint16(std::min<qsizetype>(declared, end - at));
        if (FNodes) {
            if (Count == FCapacity)
                throw TFull();
            FNodes[Count] = TTLVNode{quint32(at), TTLVNode::None, number, declared, present, 0};
            // The index of the next sibling is known only once the previous item's whole subtree
            // has been written, so the link is filled in from here. The first item of a level
            // marks its parent instead.
            if (previous != TTLVNode::None)
                FNodes[previous].NextSibling = Count;
            else if (parent != TTLVNode::None)
                FNodes[parent].Flags |= TTLVNode::HasChildren; // at parent + 1
            if (depth == 0)
                FTopLevel->push_back(Count);
        }
        // Counted before the recursion, which gives the first child the index right after its
        // structure, as FirstChild expects.
        previous = Count++;
        p += TLVHeaderSize + declared;
        // The range ends with the bytes present, so the children of a cut structure are not read
        // from beyond it.
        if (FDictionary.IsSTLV(number))
            Level(at, at + present, depth + 1, previous);
    }
}

} // namespace

TTLVParser::TTLVParser() : FTags(std::make_unique<TTLVTags>()), FItems(std::make_unique<TTLVTags>())
{
    FTags->CreateTags();
}

TTLVParser::~TTLVParser()
{
    FTags.reset();
    FItems.reset();
}

void TTLVParser::SetTaxValue(const QString &value)
{
    FTaxValue = value;
    FTags->SetTaxValue(value);
}

void TTLVParser::Parse(const QByteArray &Data)
{
    // Data may be the value of a node of the tree about to be cleared.
    const QByteArray data = Data;
    if (TTLVStore *old = FItems->FOwnedStore.get()) {
        // The array is written afresh by the next parse; reusing it spares
        // the system mapping and clearing the pages of a large tree again.
        FSpareNodes = std::move(old->Nodes);
        FSpareCapacity = old->Capacity;
        FSpareTopLevel = std::move(FItems->FLevel);
    }
    // The spare array could be moved out first because destroying a store does not read its nodes.
    // Node objects handed out from the old tree are deleted here.
    FItems->Clear();
    ParseTags(data, *FItems);
}

void TTLVParser::ParseTags(const QByteArray &Data, TTLVTags &AItems)
{
    // Node offsets are 32-bit.
    if (Data.size() > qsizetype(TTLVNode::None) - TLVHeaderSize)
        throw Exception(QStringLiteral("TLV data too long"));
    auto store = std::make_unique<TTLVStore>();
    // Values point into one buffer that the tree shares: bytes without a
    // buffer of their own (raw or static data) are copied into one first.
    store->Buffer = Data;
    if (!store->Buffer.isEmpty() && !store->Buffer.data_ptr().isMutable())
        store->Buffer = QByteArray(Data.constData(), Data.size());
    store->Dictionary = FTags->Snapshot();

    std::exception_ptr failure;
    store->TopLevel = std::move(FSpareTopLevel);
    FSpareTopLevel = {};
    // One run of the builder over the whole input. A parse error is kept in failure and the count
    // of nodes up to it is returned; TFull is not caught here. The top-level list is emptied
    // first, since an abandoned run may have left entries in it.
    const auto build = [&](TTLVNode *nodes, quint32 capacity) {
        store->TopLevel.clear();
        TNodeBuilder builder(store->Buffer, *store->Dictionary, nodes, capacity, &store->TopLevel);
        try {
            builder.Level(0, Data.size(), 0, TTLVNode::None);
        } catch (const Exception &) {
            // What was read before the error stays.
            failure = std::current_exception();
        }
        return builder.Count;
    };
    // The previous tree's array, unless it is far larger than any tree of
    // these bytes (an item takes at least four of them).
    const qsizetype most = Data.size() / TLVHeaderSize + 1;
    // For 100 bytes most is 26, so a spare array of up to 53 nodes is tried and a larger one is
    // released.
    if (FSpareNodes && FSpareCapacity / 2 <= most) {
        try {
            store->Count = build(FSpareNodes.get(), FSpareCapacity);
            store->Nodes = std::move(FSpareNodes);
            store->Capacity = FSpareCapacity;
        } catch (const TNodeBuilder::TFull &) {
            failure = nullptr;
        }
    }
    FSpareNodes.reset();
    FSpareCapacity = 0;
    if (!store->Nodes) {
        // A counting run finds the exact size. Its error is dropped because the second run meets
        // the same one and records it again.
        const quint32 count = build(nullptr, 0);
        failure = nullptr;
        store->Nodes = std::make_unique_for_overwrite<TTLVNode[]>(count);
        store->Capacity = count;
        store->Count = build(store->Nodes.get(), count);
    }

    // An empty list that belongs to no tag can take the store whole. Otherwise the items become
    // separate node objects and are moved over from the front, which keeps their order behind the
    // entries already there.
    if (!AItems.FParent && AItems.Count() == 0) {
        AItems.Adopt(std::move(store));
    } else {
        TTLVTags parsed;
        parsed.Adopt(std::move(store));
        parsed.Detach();
        while (parsed.Count() > 0)
            parsed.Items(0)->SetOwner(&AItems);
    }
    // Last, so that the list already holds what was read before the error.
    if (failure)
        std::rethrow_exception(failure);
}

QString TTLVParser::ParseTLV(const QByteArray &Data)
{
    Parse(Data);
    return ItemsToText(*FItems, QString());
}

QString TTLVParser::ParseTLVAsHex(const QByteArray &Data)
{
    return ParseTLV(HexToStr(Data));
}

QString TTLVParser::ItemsToText(const TTLVTags &AItems, const QString &Indent) const
{
    QString out;
    AItems.AppendText2(out, FShowTagNumbers, Indent, QStringLiteral(" "));
    return out;
}
