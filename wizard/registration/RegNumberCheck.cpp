/*
 * Verifies taxpayer numbers by weighted control digits, and builds or verifies registration
 * numbers by a CRC code. CalcRNM joins the padded number, taxpayer number and serial, and appends
 * the check code; CheckRNM recalculates that result and compares whole strings.
 */
#include "wizard/registration/RegNumberCheck.h"

#include "shared/Crc16.h"
#include "wizard/registration/WizardConvert.h"

namespace {

// Control digit of the first n digits (n is 9, 10 or 11).
int ControlDigit(const QString &Text, int n)
{
    // Shorter inputs use the tail of the weights: n = 9 starts at index 2. For 123456789 the sum
    // is 279, and 279 % 11 = 4, so 1234567894 passes.
    static const int Weights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    const int first = 11 - n;
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += StrToInt(Text.mid(i, 1)) * Weights[first + i];
    // A remainder of 10 becomes digit 0.
    return sum % 11 % 10;
}

} // namespace

bool CheckINN(const QString &Text)
{
    switch (Text.length()) {
    case 10:
        return ControlDigit(Text, 9) == StrToInt(Text.mid(9, 1));
    case 12:
        // The eleventh digit is itself part of the sum for the twelfth, so both must match.
        return ControlDigit(Text, 10) == StrToInt(Text.mid(10, 1))
            && ControlDigit(Text, 11) == StrToInt(Text.mid(11, 1));
    default:
        return false;
    }
}

uint16_t CRCCITT16(const QString &Text, uint16_t Poly, uint16_t Init)
{
    QByteArray bytes;
    bytes.reserve(Text.size());
    for (QChar c : Text)
        bytes.append(char(c.unicode() & 0xFF));
    return CRCCITT16(bytes, Poly, Init);
}

QString PadLeftZeros(const QString &Text, int Len)
{
    if (Text.length() >= Len)
        return Text;
    return QString(Len - Text.length(), QLatin1Char('0')) + Text;
}

QString CalcRNM(const QString &Number, const QString &INN, const QString &Serial)
{
    const QString s = PadLeftZeros(Number, 10) + PadLeftZeros(INN, 12) + PadLeftZeros(Serial, 20);
    const QString c = QString::number(CRCCITT16(s, 0x1021, 0xFFFF));
    // A 16-bit CRC has at most five decimal digits, so padding to six always leaves a leading
    // zero: 4660 becomes 004660.
    return PadLeftZeros(Number, 10) + PadLeftZeros(c, 6);
}

bool CheckRNM(const QString &RNM, const QString &INN, const QString &Serial)
{
    return CalcRNM(RNM.left(10), INN, Serial) == RNM;
}
