#pragma once

#include <QString>

#include "platform/Exceptions.h"

// The conversion error of a text that is no number, worded as the user
// knows it from the platform: "'abc' is not a valid integer value".
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A decimal integer (leading and trailing blanks are not allowed);
// anything else raises EConvertError.
int StrToInt(const QString &Text);
