#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

// The one owner of the code pages 866 (DOS Cyrillic, fiscal texts inside TLV
// values) and windows-1251 (the "ANSI" code page of files and byte strings).
//
// Both tables map all 256 bytes to a character and back (1251's undefined 0x98
// is U+0098), so a byte string carried as text never loses a byte. A character
// that a table cannot hold becomes '?' (one '?' per character, also for a
// character outside the BMP).

QString Cp866ToText(const QByteArray &data);
QByteArray TextToCp866(const QString &text);

QString AnsiToText(const QByteArray &data);
QByteArray TextToAnsi(const QString &text);

// Single characters of the tables.
QChar Cp866Char(uint8_t b);
QChar AnsiChar(uint8_t b);
// The byte of ch in the table, or -1 when the table has no such character.
int CharToCp866(QChar ch);
int CharToAnsi(QChar ch);

// True when every character of text has a byte in windows-1251.
bool IsAnsiText(const QString &text);

// Text files "in the ANSI code page": windows-1251 when the text fits it,
// otherwise UTF-8 with a byte-order mark. Reading accepts both (a leading
// UTF-8 BOM selects UTF-8, anything else is windows-1251).
QByteArray TextToAnsiFile(const QString &text);
QString AnsiFileToText(const QByteArray &data);
// As AnsiFileToText, for files that other programs prepare: a UTF-16
// byte-order mark (either order) is accepted as well.
QString TextFileToText(const QByteArray &data);
