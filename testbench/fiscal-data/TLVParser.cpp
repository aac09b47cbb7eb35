#include "testbench/fiscal-data/TLVParser.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/Exceptions.h"
#include "shared/BinUtils.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/fiscal-data/FormatTLV.h"

namespace {

[[noreturn]] void RaiseLengthError()
{
    throw Exception(QStringLiteral("TLV length error"));
}

// Len bytes of Whole from At on, sharing Whole's buffer instead of copying
// (like fromRawData, not followed by a '\0'); Whole must own its buffer.
QByteArray SharedSlice(const QByteArray &whole, qsizetype at, qsizetype len)
{
    if (len <= 0)
        return whole.mid(at, 0);
    QByteArray::DataPointer d = const_cast<QByteArray &>(whole).data_ptr(); // one reference more
    d.ptr += at;
    d.size = len;
    return QByteArray(std::move(d));
}

// Amount in kopecks as roubles, two decimals, always ".".
QString KopecksToText(qint64 n)
{
    const bool negative = n < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(n) : quint64(n);
    const quint64 cents = magnitude % 100;
    QString text = QString::number(magnitude / 100) + QLatin1Char('.')
                   + (cents < 10 ? QStringLiteral("0") : QString()) + QString::number(cents);
    return negative ? QLatin1Char('-') + text : text;
}

// The user's long time format without its time zone.
QString LongTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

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
    qsizetype begin = 0;
    qsizetype end = S.size();
    while (begin < end && S[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && S[end - 1] <= QLatin1Char(' '))
        --end;
    return S.mid(begin, end - begin);
}

// ---- node text ----

QString TTLVTag::GetText() const
{
    const qint64 n = TFormatTLV::ValueTLV2Int(FData);
    const int id = FInfo.TagID;
    switch (FInfo.TagType) {
    case ttByte:
        switch (id) {
        case 1054:
            return QString::number(n) + QStringLiteral(" (") + CalcTypeToStr(int(n)) + QLatin1Char(')');
        case 1055:
        case 1062:
            return QString::number(n) + QStringLiteral(" (") + TaxSystemToStr(int(n)) + QLatin1Char(')');
        case 1189:
        case 1209:
            return QString::number(n) + QStringLiteral(" (") + FFDVerToStr(int(n)) + QLatin1Char(')');
        default:
            return QString::number(n);
        }
    case ttUInt16:
        return QString::number(quint32(n));
    case ttUInt32:
        if (id == 1205)
            return ReasonCodeToStr(quint32(n));
        return QString::number(quint32(n));
    case ttVLN:
        if (id == 1293 || id == 1294)
            return QString::fromLatin1(Int64ToStr(n));
        return KopecksToText(n);
    case ttFVLNOld:
    case ttFVLN:
        return TFormatTLV::ValueTLV2FVLNstr(FData);
    case ttUnixTime:
        return DateText(FData, id != 1098 && id != 1178);
    case ttString:
        return Trim2(TFormatTLV::ValueTLV2ASCII(FData));
    case ttByteArray:
        if (id == 1077 && FData.size() >= 6) {
            // The fiscal sign: bytes 2 to 5, most significant first.
            const quint32 sign = (quint32(quint8(FData[2])) << 24) | (quint32(quint8(FData[3])) << 16)
                                 | (quint32(quint8(FData[4])) << 8) | quint32(quint8(FData[5]));
            return QString::number(sign) + QStringLiteral(" (") + QString::fromLatin1(StrToHex2(FData))
                   + QLatin1Char(')');
        }
        return QString::fromLatin1(StrToHex(FData));
    default:
        return QString();
    }
}

QString TTLVTag::GetText2(bool ShowNumber) const
{
    QString line;
    if (FInfo.TagType == ttUnknown)
        line = GetRes("НЕИЗВЕСТНЫЙ ТЕГ");
    else
        line = FInfo.ShortDescription + QLatin1Char(':')
               + (FData.size() < FDataLen ? GetRes("Ошибка! Некорректная длина") : GetText());
    if (ShowNumber)
        return QString::number(FInfo.TagID) + QLatin1Char(',') + line;
    return line;
}

// ---- parser ----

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
    FItems->Clear();
    ParseTags(Data, *FItems);
}

void TTLVParser::ParseTags(const QByteArray &Data, TTLVTags &AItems)
{
    // Values are slices of one buffer: bytes without a buffer of their own
    // (raw or static data) are copied into one first.
    QByteArray buffer = Data;
    if (!buffer.isEmpty() && !buffer.data_ptr().isMutable())
        buffer = QByteArray(Data.constData(), Data.size());
    ParseLevel(buffer, AItems, 0);
}

void TTLVParser::ParseLevel(const QByteArray &Data, TTLVTags &AItems, int depth)
{
    if (Data.isEmpty())
        return;
    if (Data.size() < TLVHeaderSize)
        RaiseLengthError();
    if (depth > MaxNestingDepth)
        throw Exception(QStringLiteral("TLV nesting too deep"));
    const qsizetype size = Data.size();
    const uchar *bytes = reinterpret_cast<const uchar *>(Data.constData());
    qsizetype p = 0;
    while (p < size) {
        // Of the header bytes that are there.
        const int number = bytes[p] | (p + 1 < size ? bytes[p + 1] << 8 : 0);
        const int declared = (p + 2 < size ? bytes[p + 2] : 0) | (p + 3 < size ? bytes[p + 3] << 8 : 0);
        const qsizetype at = p + TLVHeaderSize;
        TTLVTag *tag;
        if (const TTLVTag *entry = FTags->FindTag(number)) {
            tag = new TTLVTag(&AItems, entry->Info());
        } else {
            TTagInfo unknown;
            unknown.TagID = number;
            unknown.TagType = ttUnknown;
            unknown.IsFixedLength = true;
            tag = new TTLVTag(&AItems, unknown);
        }
        if (at < size)
            tag->SetData(SharedSlice(Data, at, std::min<qsizetype>(declared, size - at)));
        tag->SetDataLen(declared);
        p = at + declared;
        if (tag->TagType() == ttSTLV)
            ParseLevel(tag->Data(), tag->Items(), depth + 1);
    }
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
    AppendItemsText(out, AItems, Indent);
    return out;
}

void TTLVParser::AppendItemsText(QString &out, const TTLVTags &AItems, const QString &Indent) const
{
    const QString childIndent = Indent + QLatin1Char(' ');
    for (int i = 0; i < AItems.Count(); ++i) {
        const TTLVTag *tag = AItems.Items(i);
        out += Indent;
        out += tag->GetText2(FShowTagNumbers);
        out += QStringLiteral("\r\n");
        if (tag->Items().Count() > 0)
            AppendItemsText(out, tag->Items(), childIndent);
    }
}
