#pragma once

#include <QString>
#include <cstdint>

// Checks made before a registration: the control digits of a taxpayer
// number and the check code inside a registration number.

// True for a 10- or 12-digit taxpayer number with correct control digits.
// A non-digit in a number of one of those lengths raises the conversion
// error naming the character.
bool CheckINN(const QString &Text);

// CRC-16 over the characters' low 8 bits.
uint16_t CRCCITT16(const QString &Text, uint16_t Poly, uint16_t Init);

// Text preceded by "0" up to Len characters; longer texts stay as they are.
QString PadLeftZeros(const QString &Text, int Len);

// The full 16-character registration number for its first part.
QString CalcRNM(const QString &Number, const QString &INN, const QString &Serial);

// True when the check code of RNM fits INN and Serial; never raises.
bool CheckRNM(const QString &RNM, const QString &INN, const QString &Serial);
