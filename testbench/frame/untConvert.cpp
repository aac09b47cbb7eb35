#include "testbench/frame/untConvert.h"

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

} // namespace

int StrToInt(const QString &text)
{
    auto fail = [&]() -> int {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    };
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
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
    if (i >= n)
        return fail();
    uint64_t value = 0;
    for (; i < n; ++i) {
        int d = hex ? HexDigit(text[i]) : (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return fail();
        value = value * (hex ? 16 : 10) + uint64_t(d);
        if (value > 0xFFFFFFFFull)
            return fail();
    }
    if (hex) {
        int32_t v = int32_t(uint32_t(value));
        return negative ? int32_t(0u - uint32_t(v)) : v;
    }
    if (negative) {
        if (value > 2147483648ull)
            return fail();
        return int32_t(-int64_t(value));
    }
    if (value > 2147483647ull)
        return fail();
    return int32_t(value);
}
