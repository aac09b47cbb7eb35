#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// TestBit, StrToHex(Data) and the other byte helpers live in BinUtils; this
// unit offers them too.
#include "shared/BinUtils.h"

// Two upper-case hex digits per byte, each pair followed by one blank when
// Spaces is true ("00 0A FF "), no separator when false ("000AFF").
QByteArray StrToHex(const QByteArray &Data, bool Spaces);

// S, or GetRes("не задан") when S is empty (a taxpayer number left empty).
QString GetINN(const QString &S);
// S, or GetRes("не введен") when S is empty.
QString GetSerialNumber(const QString &S);

// Throws Exception(GetRes("Некорректное значение в поле") + " \"FieldName\"")
// when Text is longer than 1024 bytes in windows-1251. Checks the length only.
void CheckIntStr(const QString &Text, const QString &FieldName);

// Code page 866 to 1251 byte for byte; the 51 characters that 1251 lacks
// (0xB0..0xDF, 0xF9, 0xFB, 0xFE) become '?'.
uint8_t Char866To1251(uint8_t C);
QByteArray Str866To1251(const QByteArray &S);

// TCP port <-> one-byte code: code 0x75 is port 0x7035 (28725).
uint16_t DecodeTCPPort(uint8_t Code);
uint8_t EncodeTCPPort(uint16_t Port);

// BoolToYesNo(TestBit(Value, Bit)): "[да]" / "[нет]".
QString GetBitStr(int Value, int Bit);

// Date-time (days since 1899-12-30) <-> Unix seconds, no time-zone shift.
int32_t DateTimeToUnix(double DT);
double UnixToDateTime(int32_t Seconds);

// An amount typed by the user as a fixed-point value (amount x 10000),
// rounded to 0.01. Accepts "," and "." as the decimal separator whatever the
// locale and ignores blanks ("1 234,56" -> 12345600). Throws Exception with
// GetRes("Некорректное значение в поле") + "\r\n\"FieldName\"" when the text
// is not a number, is not finite, is above 10995116277 or its scaled value
// does not fit 64 bits ("nan", "inf", "-1e20").
int64_t GetSumm(const QString &Text, const QString &FieldName);
