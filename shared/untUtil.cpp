/*
 * Holds independent conversions without shared state: bytes to hex, code page 866 to 1251, port
 * codes, day-based dates and typed amounts. CheckIntStr and GetSumm reject bad input with an
 * Exception that names the field, while Char866To1251 and DateTimeToUnix return a substitute
 * value.
 */
#include "shared/untUtil.h"

#include <QLocale>
#include <cmath>

#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "shared/LangUtils.h"
#include "shared/untTypes.h"

QByteArray StrToHex(const QByteArray &Data, bool Spaces)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(Data.size() * (Spaces ? 3 : 2));
    for (char c : Data) {
        const uint8_t b = uint8_t(c);
        out.append(hex[b >> 4]);
        out.append(hex[b & 0x0F]);
        if (Spaces)
            out.append(' ');
    }
    return out;
}

QString GetINN(const QString &S)
{
    return S.isEmpty() ? GetRes("не задан") : S;
}

QString GetSerialNumber(const QString &S)
{
    return S.isEmpty() ? GetRes("не введен") : S;
}

void CheckIntStr(const QString &Text, const QString &FieldName)
{
    if (TextToAnsi(Text).size() > 1024)
        throw Exception(GetRes("Некорректное значение в поле") + QStringLiteral(" \"") + FieldName
                        + QLatin1Char('"'));
}

uint8_t Char866To1251(uint8_t C)
{
    const int b = CharToAnsi(Cp866Char(C));
    return b < 0 ? uint8_t('?') : uint8_t(b);
}

QByteArray Str866To1251(const QByteArray &S)
{
    QByteArray out(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i)
        out[i] = char(Char866To1251(uint8_t(S[i])));
    return out;
}

// The code's high nibble becomes the port's top nibble, its low nibble the bottom one, and the
// middle byte is fixed at 0x03.
uint16_t DecodeTCPPort(uint8_t Code)
{
    return uint16_t(((Code & 0xF0) << 8) | 0x30 | (Code & 0x0F));
}

// The middle eight bits are dropped, so only ports of the form 0xN03N survive a round trip; 0x7135
// also encodes to 0x75.
uint8_t EncodeTCPPort(uint16_t Port)
{
    return uint8_t(((Port >> 12) << 4) | (Port & 0x0F));
}

QString GetBitStr(int Value, int Bit)
{
    return BoolToYesNo(TestBit(Value, Bit));
}

int32_t DateTimeToUnix(double DT)
{
    // 25569 is the day number of 1970-01-01, so 25570.5 gives 1.5 * 86400 = 129600.
    const double seconds = (DT - 25569.0) * 86400.0;
    // Out-of-range values wrap like a 64-bit result stored in 32 bits.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18)
        return 0;
    return int32_t(uint32_t(uint64_t(std::llround(seconds))));
}

double UnixToDateTime(int32_t Seconds)
{
    return Seconds / 86400.0 + 25569.0;
}

int64_t GetSumm(const QString &Text, const QString &FieldName)
{
    const auto fail = [&FieldName]() {
        throw Exception(GetRes("Некорректное значение в поле") + QStringLiteral("\r\n\"") + FieldName
                        + QLatin1Char('"'));
    };
    QString s = Text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.remove(QLatin1Char(' '));
    bool ok = false;
    // The C locale per call: "." whatever the user's locale, nothing global changed.
    const double value = QLocale::c().toDouble(s, &ok);
    // Limits only the upper side; large negative amounts are caught by the range test after
    // scaling.
    if (!ok || !std::isfinite(value) || value > 10995116277.0)
        fail();
    const double scaled = ExRound(value, 0.01) * 10000.0;
    // -2^63 is exact in a double; anything at or past the limits does not fit.
    if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0)
        fail();
    // Rounds rather than truncates, because the product may lie just below the intended whole
    // number.
    return int64_t(std::llround(scaled));
}
