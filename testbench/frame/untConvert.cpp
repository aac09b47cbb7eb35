/*
 * Converts user input to integers and floating-point numbers, and money to text. Both integer
 * conversions share ParseInteger, which returns sign, notation and magnitude separately; the
 * callers then apply the sign and the range of their type. Input that does not convert raises
 * EConvertError with the text as it was typed.
 */
#include "testbench/frame/untConvert.h"

#include <QLocale>
#include <cmath>
#include <cstdint>

namespace {

int HexDigit(QChar c)
{
    ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The digits of an integer text: its sign and its magnitude up to limit
// (hexadecimal texts: up to hexLimit, taken as a bit pattern); false when the
// text is not such a number.
bool ParseInteger(const QString &text, uint64_t limit, uint64_t hexLimit, bool &negative, bool &hex, uint64_t &value)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Nothing is left after the blanks, sign and prefix, so "", "-" and "$" are refused.
    if (i >= n)
        return false;
    const uint64_t max = hex ? hexLimit : limit;
    const uint64_t base = hex ? 16 : 10;
    value = 0;
    for (; i < n; ++i) {
        const int d = hex ? HexDigit(text[i]) : (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') ? text[i].unicode() - '0' : -1);
        // Tests for overflow before multiplying. With max 2147483648 and value 214748364, a digit
        // 8 gives the bound 214748364 and passes, while a digit 9 gives 214748363 and is refused.
        if (d < 0 || value > (max - uint64_t(d)) / base)
            return false;
        value = value * base + uint64_t(d);
    }
    return true;
}

[[noreturn]] void NotAnInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

int StrToInt(const QString &text)
{
    bool negative = false, hex = false;
    uint64_t value = 0;
    // The decimal limit is one above the largest int so that "-2147483648" gets through; the same
    // magnitude without a minus is refused further down.
    if (!ParseInteger(text, 2147483648ull, 0xFFFFFFFFull, negative, hex, value))
        NotAnInteger(text);
    if (hex) {
        // Hexadecimal is a bit pattern: "$FFFFFFFF" gives -1, and so does "-$1", negated in
        // unsigned arithmetic.
        const uint32_t v = uint32_t(value);
        return int32_t(negative ? 0u - v : v);
    }
    if (negative)
        return int32_t(-int64_t(value));
    if (value > 2147483647ull)
        NotAnInteger(text);
    return int32_t(value);
}

int64_t StrToInt64(const QString &text)
{
    bool negative = false, hex = false;
    uint64_t value = 0;
    if (!ParseInteger(text, 9223372036854775808ull, 0xFFFFFFFFFFFFFFFFull, negative, hex, value))
        NotAnInteger(text);
    if (hex)
        return int64_t(negative ? 0ull - value : value);
    // 2^63 has no positive int64_t counterpart to negate, so the minimum is returned directly.
    if (negative)
        return value == 9223372036854775808ull ? INT64_MIN : -int64_t(value);
    if (value > 9223372036854775807ull)
        NotAnInteger(text);
    return int64_t(value);
}

double StrToFloat(const QString &text)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString CurrToStr(Currency value)
{
    const int64_t raw = value.Raw();
    // Negated as unsigned, since the smallest int64_t has no positive counterpart.
    const uint64_t magnitude = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    QString text = QString::number(magnitude / uint64_t(Currency::Scale));
    // The zero padding keeps the place value: a remainder of 1 becomes "0001", not "1". A
    // remainder of 5000 is then cut to "5", and 0 to nothing, which also drops the separator.
    QString fraction = QStringLiteral("%1").arg(magnitude % uint64_t(Currency::Scale), 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLocale().decimalPoint() + fraction;
    // The sign comes from raw because the whole part may be 0, as in "-0,0001".
    return raw < 0 ? QLatin1Char('-') + text : text;
}
