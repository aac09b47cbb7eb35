/*
 * Expands a Delphi-style format string in one left-to-right pass. Each specifier is parsed into
 * index, width, precision and type, its argument is converted by a helper for that kind, and the
 * text is then padded and appended. A running argument position is shared by the values, the '*'
 * widths and precisions and the explicit indexes, so the order of reading matters. Floating-point
 * numbers are rounded on decimal digits, not on the binary value. Errors leave as exceptions that
 * quote the whole format string.
 */
#include "shared/DelphiFormat.h"

#include <QMetaType>
#include <cmath>

#include "platform/Exceptions.h"
#include "shared/CodePages.h"

namespace {

[[noreturn]] void Invalid(const QString &fmt)
{
    throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

[[noreturn]] void Missing(const QString &fmt)
{
    throw Exception(QStringLiteral("No argument for format '%1'").arg(fmt));
}

// An integer argument in the two forms the specifiers need. An int of -5 has magnitude 5 and bits
// 0xFFFFFFFB; as a 64-bit value its bits are 0xFFFFFFFFFFFFFFFB.
struct IntArg
{
    bool ok = false;
    bool negative = false;
    uint64_t magnitude = 0; // |value| for %d
    uint64_t bits = 0;      // two's complement at the argument's width, for %x and %u
};

// Goes by the stored type and converts nothing else: a bool, a double or the string "12" leaves ok
// false, which callers turn into the format error.
IntArg ToInt(const QVariant &v)
{
    IntArg r;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: {
        const int32_t x = int32_t(v.toInt());
        r.ok = true;
        r.negative = x < 0;
        // Widened before negating, so the lowest int, -2147483648, gives 2147483648 without
        // overflow.
        r.magnitude = x < 0 ? uint64_t(-int64_t(x)) : uint64_t(x);
        r.bits = uint32_t(x);
        break;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const uint32_t x = v.toUInt();
        r.ok = true;
        r.magnitude = x;
        r.bits = x;
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Long: {
        const int64_t x = v.toLongLong();
        r.ok = true;
        r.negative = x < 0;
        // Unsigned subtraction gives the magnitude of the lowest 64-bit value too, where negating
        // the signed value would overflow.
        r.magnitude = x < 0 ? uint64_t(0) - uint64_t(x) : uint64_t(x);
        r.bits = uint64_t(x);
        break;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const uint64_t x = v.toULongLong();
        r.ok = true;
        r.magnitude = x;
        r.bits = x;
        break;
    }
    default:
        break;
    }
    return r;
}

// Integers are accepted as well; above 2^53 they may lose low digits in the double.
bool ToDouble(const QVariant &v, double &out)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        out = v.toDouble();
        return true;
    default: {
        const IntArg i = ToInt(v);
        if (!i.ok)
            return false;
        out = i.negative ? -double(i.magnitude) : double(i.magnitude);
        return true;
    }
    }
}

// A char passes here as a character, while ToInt takes the same argument as a number, so the
// specifier decides how it prints.
bool ToText(const QVariant &v, QString &out)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        out = v.toString();
        return true;
    case QMetaType::QChar:
        out = QString(v.toChar());
        return true;
    case QMetaType::QByteArray:
        out = AnsiToText(v.toByteArray());
        return true;
    case QMetaType::Char:
        out = AnsiToText(QByteArray(1, char(v.toInt())));
        return true;
    default:
        return false;
    }
}

// Lengthens but never cuts; the precision -1 (none given) leaves the digits alone. Signs are added
// afterwards and so are not counted.
QString ZeroPad(QString digits, int precision)
{
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
    return digits;
}

// Fixed-point text of |value| with `decimals` decimals, rounded half away from
// zero on its 15 significant digits (how Delphi formats a double).
QString FixedDigits(double value, int decimals, const QString &point, const QString &group)
{
    // Fifteen significant digits: 1234.5 gives "1.23450000000000e+03", so digits is
    // "123450000000000", exp is 3 and intLen becomes 4.
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14); // d.dddddddddddddde[+-]XX
    QByteArray digits = e.left(1) + e.mid(2, 14);
    const int exp = e.mid(e.indexOf('e') + 1).toInt();
    // digits[k] has weight 10^(exp - k); integer digits are those with k <= exp.
    int intLen = exp + 1; // may be <= 0
    // For 2.675 with 2 decimals intLen is 1 and keep is 3; digits[3] is '5', so the result is
    // 2.68, although the binary value lies just under 2.675.
    const int keep = intLen + decimals; // digits kept
    // The first significant digit lies at least two places past the last decimal, so the value is
    // under half a unit and becomes zero: 0.001 with 1 decimal has keep -1.
    if (keep < 0) {
        digits = QByteArray();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            // The carry runs left through nines. 9.999 with 2 decimals keeps "999", which turns to
            // "000" and then "1000" with intLen 2, giving 10.00. With keep 0 nothing is left to
            // raise, so 0.006 becomes a single '1' in the second decimal, 0.01.
            int k = keep - 1;
            while (k >= 0 && digits[k] == '9') {
                digits[k] = '0';
                --k;
            }
            if (k >= 0) {
                digits[k] = char(digits[k] + 1);
            } else {
                digits.prepend('1');
                ++intLen;
            }
        }
    }
    // Place the digits: pad with zeros on either side as needed.
    QByteArray intPart;
    QByteArray fracPart;
    // Positions outside digits read as '0': this fills large numbers beyond 15 digits and, below,
    // the zeros after the point of small ones. A negative intLen adds nothing here.
    for (int k = 0; k < intLen; ++k)
        intPart.append(k < digits.size() ? digits[k] : '0');
    for (int k = 0; k < decimals; ++k) {
        const int idx = intLen + k;
        fracPart.append(idx >= 0 && idx < digits.size() ? digits[idx] : '0');
    }
    // Strip leading zeros of the integer part, keep one.
    qsizetype lead = 0;
    while (lead < intPart.size() - 1 && intPart[lead] == '0')
        ++lead;
    intPart.remove(0, lead);
    if (intPart.isEmpty())
        intPart = "0";
    QString text = QString::fromLatin1(intPart);
    if (!group.isEmpty()) {
        // Works from the right so earlier insertions do not shift later ones: "1234567" is split
        // at 4, then at 1. Stopping at 0 keeps "123" free of a leading separator.
        for (qsizetype at = text.size() - 3; at > 0; at -= 3)
            text.insert(at, group);
    }
    if (decimals > 0)
        text += point + QString::fromLatin1(fracPart);
    return text;
}

// Not-a-number and infinities are handled first because FixedDigits needs a real exponent to
// parse.
QString FormatFloat(double value, int decimals, const QString &point, const QString &group)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = qBound(0, decimals, 18);
    const QString text = FixedDigits(value, decimals, point, group);
    // The sign depends on the rounded text: -0.001 with 2 decimals prints "0.00", not "-0.00".
    bool zero = true;
    for (QChar c : text) {
        if (c.isDigit() && c != QLatin1Char('0'))
            zero = false;
    }
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

} // namespace

QString Format(const QString &fmt, const QVariantList &args)
{
    return Format(fmt, args, QLocale());
}

QString Format(const QString &fmt, const QVariantList &args, const QLocale &locale)
{
    QString out;
    out.reserve(fmt.size() + 16);
    // Position of the next argument to take; every argument read moves it on by one.
    qsizetype next = 0;
    const qsizetype n = fmt.size();
    const auto arg = [&](qsizetype index) -> const QVariant & {
        if (index < 0 || index >= args.size())
            Missing(fmt);
        return args[index];
    };
    // Reads a width or precision at i, from digits or, for '*', from the next argument, and tells
    // whether one was there. Digits are capped at 100000 so that the multiplication cannot
    // overflow; the 0x80 test shuts out non-ASCII digits, which isDigit accepts.
    const auto readNumber = [&](qsizetype &i, int &value) -> bool {
        if (i < n && fmt[i] == QLatin1Char('*')) {
            const IntArg a = ToInt(arg(next++));
            if (!a.ok)
                Invalid(fmt);
            value = a.negative ? -int(a.magnitude) : int(a.magnitude);
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < n && fmt[i].isDigit() && fmt[i].unicode() < 0x80) {
            value = qMin(value * 10 + (fmt[i].unicode() - '0'), 100000);
            ++i;
            any = true;
        }
        return any;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && fmt[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        {
            // Looks ahead with j, since digits are an index only when ':' follows. In "%5d" i
            // stays put and the 5 is read again as the width. An index also moves the running
            // position: "%1:s %s" takes arguments 1 and 2.
            qsizetype j = i;
            int index = 0;
            while (j < n && fmt[j].isDigit() && fmt[j].unicode() < 0x80) {
                index = qMin(index * 10 + (fmt[j].unicode() - '0'), 100000);
                ++j;
            }
            if (j > i && j < n && fmt[j] == QLatin1Char(':')) {
                next = index;
                i = j + 1;
            }
        }
        bool left = false;
        if (i < n && fmt[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(i, width);
        // Only '*' can give a negative width; it means left-justified, so -5 acts as "-5" in the
        // format.
        if (width < 0) {
            left = true;
            width = -width;
        }
        int precision = -1;
        if (i < n && fmt[i] == QLatin1Char('.')) {
            ++i;
            // A point without a number means 0, while -1 stands for no precision. A negative one
            // from '*' also counts as none.
            if (!readNumber(i, precision))
                precision = 0;
        }
        bool lower = false;
        if (i < n && fmt[i] == QLatin1Char('l')) {
            lower = true;
            ++i;
        }
        if (i >= n)
            Invalid(fmt);
        // Type letters compare without case, so %D works as %d.
        const char type = char(fmt[i].toLower().unicode());
        ++i;
        if (lower && type != 'x')
            Invalid(fmt);

        QString text;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const IntArg a = ToInt(arg(next++));
            if (!a.ok)
                Invalid(fmt);
            if (type == 'd') {
                text = ZeroPad(QString::number(a.magnitude), precision);
                if (a.negative)
                    text.prepend(QLatin1Char('-'));
            } else if (type == 'u') {
                // Uses the bits, not the magnitude: an int of -1 prints 4294967295.
                text = ZeroPad(QString::number(a.bits), precision);
            } else {
                text = QString::number(a.bits, 16);
                text = ZeroPad(lower ? text : text.toUpper(), precision);
            }
            break;
        }
        case 'f':
        case 'n': {
            double v = 0;
            if (!ToDouble(arg(next++), v))
                Invalid(fmt);
            text = FormatFloat(v, precision < 0 ? 2 : precision, locale.decimalPoint(),
                               type == 'n' ? locale.groupSeparator() : QString());
            break;
        }
        case 's': {
            if (!ToText(arg(next++), text))
                Invalid(fmt);
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default:
            Invalid(fmt);
        }
        // Width only pads; longer text is never cut.
        if (text.size() < width) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}
