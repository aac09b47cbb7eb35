#pragma once

#include <QString>
#include <cstdint>

#include "kelvo/KelvoTypes.h"
#include "platform/Exceptions.h"

// A text that does not read as a number.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// The standard integer conversion of user input: leading blanks, an optional
// sign, decimal digits, or hexadecimal digits after "$", "x" or "0x" (up to 32
// bits). Anything else, or a number outside the 32-bit range, raises
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString &text);
// The same for 64 bits (hexadecimal up to 64 bits), with the same error.
int64_t StrToInt64(const QString &text);

// A floating-point number in the user's format (QLocale()): its decimal
// separator, an optional exponent, no group separators ("1,000.5" is refused
// whatever the locale). Anything else, or a value that is not finite, raises
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString &text);

// Money as the user writes it: the locale's decimal separator, up to four
// decimals without trailing zeros, no group separators ("1234,5", "-0,0001",
// "12").
QString CurrToStr(Currency value);
