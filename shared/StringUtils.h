#pragma once

#include <QByteArray>

// StrToHex and HexToStr live in BinUtils; this unit offers them too.
#include "shared/BinUtils.h"

// The first Len characters of S when it is longer; else S with '0' in front
// up to Len characters ("42", 5 -> "00042"; "123456", 3 -> "123").
QByteArray AddLeadingZeros(const QByteArray &S, int Len);
