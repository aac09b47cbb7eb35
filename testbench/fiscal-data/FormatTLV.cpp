/*
 * Converts between values and the value bytes of TLV records: little-endian integers, decimals
 * with a leading point position, Unix times and code page 866 text. Format picks the encoder by
 * type, and the ValueTLV2 functions do the reverse; tag and length are not added here. Decimals
 * pass through a fixed-point integer, the amount times 10000, except in FVLND2ValueTLVLen, which
 * starts from a double, and ValueTLV2FVLNstr, which goes straight to text. Nothing is kept between
 * calls.
 */
#include "testbench/fiscal-data/FormatTLV.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "shared/CodePages.h"

namespace {

const double UnixEpochDays = 25569.0; // 1970-01-01 as a TDateTime
const double SecondsPerDay = 86400.0;

[[noreturn]] void RaiseFVLNLength()
{
    throw Exception(QString::fromUtf8("Неверная длина FVLN"));
}

// Clamps to the 64-bit limits, where a plain cast would wrap and could change the sign.
qint64 Saturate(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// Exact decimal text of m / 10^p with exactly p decimals, always with ".".
QString ScaledToText(qint64 m, int p)
{
    const bool negative = m < 0;
    // Subtracting as unsigned also works for the smallest qint64, whose negation would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(m) : quint64(m);
    QString digits = QString::number(magnitude);
    if (p > 0) {
        // Leaves at least one digit before the point: m = 5 with p = 2 is padded to "005" and
        // becomes "0.05".
        if (digits.size() <= p)
            digits = QString(p + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - p, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Point position and mantissa of a Currency value: the fewest decimals
// that write it exactly.
void CurrencyToFVLN(qint64 raw, int &p, qint64 &m)
{
    __int128 s = raw;
    p = 0;
    // Multiplies until the value divides evenly by 10000: 12.5 arrives as 125000, becomes 1250000
    // after one step and gives p = 1, m = 125. Four steps always suffice, and the 128-bit type
    // leaves room for them.
    while (s % 10000 != 0 && p < 5) {
        s *= 10;
        ++p;
    }
    m = Saturate(s / 10000);
}

double VariantToDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) {
        // Wall-clock fields as they are: no time-zone conversion.
        const QDateTime dt = v.toDateTime();
        const QDate epoch(1899, 12, 30);
        const double days = double(epoch.daysTo(dt.date()));
        const double secs = dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 1000.0 : 0.0;
        return days + secs / SecondsPerDay;
    }
    // Any other type is taken as a day number already.
    return v.toDouble();
}

} // namespace

QByteArray TFormatTLV::Format(TypeTLV t, const QVariant &v)
{
    switch (t) {
    case tlvByte:
        return Int2ValueTLV(v.toLongLong(), 1);
    case tlvInt16:
        return Int2ValueTLV(v.toLongLong(), 2);
    case tlvInt32:
        return Int2ValueTLV(v.toLongLong(), 4);
    case tlvVLN:
        return VLN2ValueTLV(v.toLongLong());
    case tlvFVLN: {
        const double value = v.toDouble();
        // Only four decimals survive: 0.12345678 becomes 1235.
        const double raw = std::nearbyint(value * 10000.0);
        qint64 currency = 0;
        // Values that do not fit, and NaN or infinity, are encoded as 0, because casting them
        // would be undefined.
        if (std::isfinite(raw) && std::fabs(raw) < 9.2e18)
            currency = qint64(raw);
        return FVLN2ValueTLV(currency);
    }
    case tlvUnixTime:
        return UnixTime2ValueTLV(VariantToDateTime(v));
    case tlvASCII:
        return ASCII2ValueTLV(v.toString());
    case tlvSTLV:
    case tlvUnknown:
        break;
    }
    return QByteArray();
}

// Writes the low byte first and silently drops what does not fit: 0x1234 in two bytes is 34 12,
// and 300 in one byte is 2C.
QByteArray TFormatTLV::Int2ValueTLV(qint64 aValue, int aSizeInBytes)
{
    if (aSizeInBytes < 1 || aSizeInBytes > 8)
        throw Exception(QStringLiteral("to large data"));
    QByteArray result(aSizeInBytes, '\0');
    quint64 v = quint64(aValue);
    for (int i = 0; i < aSizeInBytes; ++i) {
        result[i] = char(v & 0xFF);
        v >>= 8;
    }
    return result;
}

// Uses as few bytes as possible, low byte first: 256 gives 00 01. The loop runs at least once, so
// zero still yields one byte. A negative number is treated as unsigned and takes all eight.
QByteArray TFormatTLV::VLN2ValueTLV(qint64 aValue)
{
    quint64 v = quint64(aValue);
    QByteArray result;
    do {
        result.append(char(v & 0xFF));
        v >>= 8;
    } while (v != 0);
    return result;
}

QByteArray TFormatTLV::VLN2ValueTLVLen(qint64 aValue, int ALen)
{
    if (ALen <= 0)
        return QByteArray();
    QByteArray result(ALen, '\0');
    quint64 v = quint64(aValue);
    // Bytes past the eighth stay zero, as shifting has nothing more to supply; a short ALen cuts
    // off the high bytes.
    for (int i = 0; i < ALen && i < 8; ++i) {
        result[i] = char(v & 0xFF);
        v >>= 8;
    }
    return result;
}

QByteArray TFormatTLV::FVLN2ValueTLV(qint64 aValue)
{
    int p = 0;
    qint64 m = 0;
    CurrencyToFVLN(aValue, p, m);
    // An amount of 12.5 (raw 125000) is written as 01 7D.
    return QByteArray(1, char(p)) + VLN2ValueTLV(m);
}

QByteArray TFormatTLV::FVLN2ValueTLVLen(qint64 aValue, int ALength)
{
    int p = 0;
    qint64 m = 0;
    CurrencyToFVLN(aValue, p, m);
    // ALength counts the point byte too, which leaves one less for the mantissa.
    return QByteArray(1, char(p)) + VLN2ValueTLVLen(m, ALength - 1);
}

QByteArray TFormatTLV::FVLND2ValueTLVLen(double aValue, int ALength)
{
    // Rounded to six decimals, then written with the fewest of them.
    const double scaled = std::nearbyint(aValue * 1e6);
    quint64 m = 0;
    // Negative and non-finite input leaves m at zero; very large input is capped, since the cast
    // would be out of range.
    if (std::isfinite(scaled) && scaled > 0)
        m = scaled >= 1.8e19 ? std::numeric_limits<quint64>::max() : quint64(scaled);
    int p = 6;
    // Strips trailing zeros: 1.5 starts as 1500000 with p = 6 and ends as 15 with p = 1. Zero runs
    // down to p = 0.
    while (p > 0 && m % 10 == 0) {
        m /= 10;
        --p;
    }
    return QByteArray(1, char(p)) + VLN2ValueTLVLen(qint64(m), ALength - 1);
}

QByteArray TFormatTLV::UnixTime2ValueTLV(double d)
{
    double seconds = std::nearbyint((d - UnixEpochDays) * SecondsPerDay); // ties to even
    if (!std::isfinite(seconds))
        seconds = 0;
    // The low 32 bits, exactly, whatever the size of the number.
    double low = std::fmod(seconds, 4294967296.0);
    // fmod keeps the sign, so times before 1970 are shifted up: -1 becomes 4294967295, which is FF
    // FF FF FF.
    if (low < 0)
        low += 4294967296.0;
    return Int2ValueTLV(qint64(low), 4);
}

QByteArray TFormatTLV::ASCII2ValueTLV(const QString &aValue)
{
    if (aValue.isEmpty())
        return QByteArray();
    return TextToCp866(aValue);
}

// Reads from the last byte down, as the first is the lowest. Bytes past the eighth are ignored and
// empty data gives 0. Only a full eight bytes can produce a negative result.
qint64 TFormatTLV::ValueTLV2Int(const QByteArray &data)
{
    const int n = int(qMin<qsizetype>(data.size(), 8));
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(data[i]);
    return qint64(v);
}

qint64 TFormatTLV::ValueTLV2VLN(const QByteArray &data)
{
    return ValueTLV2Int(data);
}

qint64 TFormatTLV::ValueTLV2FVLN(const QByteArray &data)
{
    if (data.size() < 2)
        RaiseFVLNLength();
    const int p = quint8(data[0]);
    if (p > 8)
        RaiseFVLNLength();
    // Scaled before dividing, so that decimals are not lost: 01 7D gives 125 * 10000 / 10 =
    // 125000. The product may exceed 64 bits.
    __int128 v = __int128(ValueTLV2Int(data.mid(1))) * 10000;
    for (int i = 0; i < p; ++i) {
        // Divide by ten, rounding half to even.
        __int128 q = v / 10;
        const __int128 r = v % 10;
        if (r > 5 || (r == 5 && (q & 1)))
            ++q;
        else if (r < -5 || (r == -5 && (q & 1)))
            --q;
        v = q;
    }
    return Saturate(v);
}

// Keeps the stored decimals without rounding, so 01 7D gives "12.5". Empty data gives an empty
// string here, whereas ValueTLV2FVLN throws.
QString TFormatTLV::ValueTLV2FVLNstr(const QByteArray &data)
{
    if (data.isEmpty())
        return QString();
    if (data.size() < 2)
        RaiseFVLNLength();
    const int p = quint8(data[0]);
    if (p > 8)
        RaiseFVLNLength();
    return ScaledToText(ValueTLV2Int(data.mid(1)), p);
}

double TFormatTLV::ValueTLV2UnixTime(const QByteArray &data)
{
    if (data.size() != 4)
        return 0;
    // Read as unsigned, so times after January 2038 do not turn negative.
    const quint32 seconds = quint32(ValueTLV2Int(data));
    return UnixEpochDays + double(seconds) / SecondsPerDay;
}

QString TFormatTLV::ValueTLV2ASCII(const QByteArray &data)
{
    // Text ends at the first zero byte, which drops any zero padding.
    const qsizetype zero = data.indexOf('\0');
    return Cp866ToText(zero < 0 ? data : data.left(zero));
}

// Tags not listed give tlvUnknown, for which Format returns no bytes, as it does for the nested
// type tlvSTLV.
TypeTLV TFormatTLV::GetTypeTLV(int MsgId)
{
    switch (MsgId) {
    case 7:
    case 1029:
    case 1047:
    case 1067:
    case 1068:
        return tlvSTLV;
    case 1014:
    case 1017:
    case 1019:
    case 1039:
        return tlvASCII;
    case 1015:
    case 1078:
        return tlvInt32;
    case 1022:
        return tlvByte;
    default:
        return tlvUnknown;
    }
}
