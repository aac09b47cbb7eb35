/*
 * Converts between numbers, byte strings and hex text without any shared state. BytesToHex and
 * HexToBytes are the QString faces of StrToHex and HexToStr. BinToInt and IntToBin mirror each
 * other for 1 to 8 bytes, except that a negative value cut to fewer than 8 bytes comes back
 * positive: -1 in two bytes reads as 65535.
 */
#include "shared/BinUtils.h"

#include <cmath>

#include "shared/CodePages.h"

double ExRound(double Value, double Step)
{
    // The nudge lets a quotient just under a whole number truncate to that number: 0.3 / 0.1 is
    // 2.999..., c becomes 3 and the remainder is about 0. For 1.25 with Step 0.5, c is 2 and the
    // remainder 0.5, so one step is added: 1.5.
    const double q = Value >= 0 ? (Value + 1e-5) / Step : (Value - 1e-5) / Step;
    const double c = std::trunc(q);
    const double d = std::fabs(Value / Step - c) > 0.49999 ? 1.0 : 0.0;
    return Value >= 0 ? (c + d) * Step : (c - d) * Step;
}

int Min(int A, int B)
{
    return A < B ? A : B;
}

QByteArray Int64ToStr(int64_t Value)
{
    return QByteArray::number(qlonglong(Value));
}

void SetBit(uint8_t &Value, uint8_t Bit)
{
    const uint32_t v = uint32_t(Value) | (uint32_t(1) << (Bit % 32));
    Value = uint8_t(v);
}

bool TestBit(int Value, int Bit)
{
    // The cast comes before the modulo, so a negative Bit wraps: -1 tests bit 31.
    const uint32_t bit = uint32_t(Bit) % 32;
    return (uint32_t(Value) >> bit) & 1u;
}

namespace {
const char kHex[] = "0123456789ABCDEF";
}

QByteArray StrToHex(const QByteArray &Data)
{
    QByteArray out;
    if (Data.isEmpty())
        return out;
    // Three characters per byte less the last blank; the exit above keeps this from becoming -1.
    out.reserve(Data.size() * 3 - 1);
    for (qsizetype i = 0; i < Data.size(); ++i) {
        if (i > 0)
            out.append(' ');
        const uint8_t b = uint8_t(Data[i]);
        out.append(kHex[b >> 4]);
        out.append(kHex[b & 0x0F]);
    }
    return out;
}

QByteArray StrToHex2(const QByteArray &Data)
{
    return Data.toHex().toUpper();
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses a group of one or two characters; -1 when it is not hexadecimal.
int ParseGroup(const QByteArray &g)
{
    int v = 0;
    for (char c : g) {
        const int d = HexDigit(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool IsBlankOrControl(char c)
{
    return uint8_t(c) <= 0x20;
}

} // namespace

QByteArray HexToStr(const QByteArray &Text)
{
    QByteArray out;
    QByteArray g;
    for (char ch : Text) {
        // Blanks and control characters never enter the group: they can only
        // sit at its ends and would be trimmed away.
        if (!IsBlankOrControl(ch))
            g.append(ch);
        if (g.isEmpty())
            continue;
        // Only a blank closes a one-digit group. "1 A2" gives 01 A2, but with a tab in place of
        // the blank the digits join up as 1A 02.
        if (g.size() != 2 && ch != ' ')
            continue;
        const int v = ParseGroup(g);
        if (v < 0)
            return out;
        out.append(char(v));
        g.clear();
    }
    // A single digit left at the end is a byte of its own: "01A" gives 01 0A.
    if (!g.isEmpty()) {
        const int v = ParseGroup(g);
        if (v >= 0)
            out.append(char(v));
    }
    return out;
}

int64_t BinToInt(const QByteArray &Data, int Index, int Count)
{
    if (Index < 1 || Index > Data.size() || Count < 1)
        return 0;
    const qsizetype left = Data.size() - Index + 1;
    if (Count > left || Count > 8)
        return 0;
    // Runs from the last byte to the first, so the first ends up lowest: 34 12 gives 0x12, then
    // 0x1234.
    uint64_t v = 0;
    for (int i = Count - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(Data[Index - 1 + i]);
    return int64_t(v);
}

QByteArray IntToBin(int64_t Value, int64_t Count)
{
    QByteArray out;
    if (Count < 1 || Count > 8)
        return out;
    uint64_t v = uint64_t(Value);
    for (int64_t i = 0; i < Count; ++i) {
        out.append(char(v & 0xFF));
        v >>= 8;
    }
    return out;
}

QByteArray BytesToString(const QByteArray &Bytes)
{
    return Bytes;
}

QByteArray StringToBytes(const QByteArray &Data)
{
    return Data;
}

QString BytesToHex(const QByteArray &Bytes)
{
    return QString::fromLatin1(StrToHex(Bytes));
}

QByteArray HexToBytes(const QString &Text)
{
    return HexToStr(TextToAnsi(Text));
}
