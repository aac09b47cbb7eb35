#pragma once

#include <QString>
#include <cstdint>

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
