#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Byte, hex and integer conversions. A byte string is a QByteArray; positions
// that callers pass (BinToInt's Index) are 1-based as in the device protocols.

// Rounds Value to the nearest multiple of Step, halves away from zero (any
// remainder above 0.49999 of a Step counts as a half).
double ExRound(double Value, double Step);

int Min(int A, int B);

// Decimal digits, '-' in front of a negative value.
QByteArray Int64ToStr(int64_t Value);

// Sets bit Bit (0 = least significant, taken modulo 32) of Value; bits 8..31
// leave the byte unchanged.
void SetBit(uint8_t &Value, uint8_t Bit);
// Whether bit Bit (modulo 32) of Value is set.
bool TestBit(int Value, int Bit);

// "01 A2 FF": upper-case pairs separated by one blank; empty for empty Data.
QByteArray StrToHex(const QByteArray &Data);
// "01A2FF".
QByteArray StrToHex2(const QByteArray &Data);
// Bytes of a hex text: pairs with or without blanks ("01 A2 FF", "01A2FF",
// "1 A2 F"); tabs and line breaks are dropped; the first bad group ends the
// conversion ("12 ZZ 34" gives 0x12). Never throws.
QByteArray HexToStr(const QByteArray &Text);

// Little-endian integer of Count bytes from 1-based Index; 0 when Index < 1,
// Index is past the end, Count < 1, Count > 8 or Count exceeds the bytes left.
// No sign extension (eight bytes with the top bit set give a negative value).
int64_t BinToInt(const QByteArray &Data, int Index, int Count);
// The Count low-order bytes of Value, least significant first; empty unless
// Count is 1..8.
QByteArray IntToBin(int64_t Value, int64_t Count);

// Byte arrays and byte strings are both QByteArray: these copy.
QByteArray BytesToString(const QByteArray &Bytes);
QByteArray StringToBytes(const QByteArray &Data);

// StrToHex of the bytes, as text.
QString BytesToHex(const QByteArray &Bytes);
// HexToStr of the text after conversion to windows-1251.
QByteArray HexToBytes(const QString &Text);
