#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>

// Delphi's Format for the forms the programs use:
//   %d %u          integer; "%.3d" pads the digits with zeros to 3 (sign not
//                  counted: -5 -> "-005")
//   %x %X          hexadecimal in UPPER case, as Delphi gives it; "%.2x" pads
//                  with zeros. A 32-bit argument (int, uint) prints as its
//                  unsigned 32-bit value, a 64-bit one as 64 bits.
//   %lx            the same in lower case (not Delphi: for texts that show
//                  lower-case hex)
//   %f             fixed, 2 decimals unless "%.Nf"; rounded half away from
//                  zero on 15 significant digits, as Delphi does for doubles
//   %n             like %f with thousands separators
//   %s             text; "%.Ns" keeps at most N characters
//   %%             a percent sign
// Width ("%5d", "%-10s" left-justified, "%*d" from the arguments) and index
// ("%1:s") as in Delphi. Width and precision count characters.
//
// %f and %n take the decimal and group separators of the default QLocale(),
// as Delphi takes the user's; pass QLocale::c() for a fixed ".".
//
// An argument of the wrong kind (text for %d, a number for %s) throws
// Exception "Format '<fmt>' invalid or incompatible with argument", a missing
// one "No argument for format '<fmt>'"; extra arguments are ignored. Integers
// take any integral QVariant; %f and %n take any number; %s takes QString,
// QChar, QByteArray (windows-1251) or char.
QString Format(const QString &fmt, const QVariantList &args);
QString Format(const QString &fmt, const QVariantList &args, const QLocale &locale);
