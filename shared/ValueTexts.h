#pragma once

#include <QString>
#include <span>

// Code-to-text tables: one row per known value, one lookup with the table's
// fallback for every other value.
//
//   constexpr TValueText SessionStates[] = {{0, "Смена закрыта"}, {1, "Смена открыта"}};
//   QString FNSessionStateToStr(int Value)
//   {
//       return ValueToText(SessionStates, Value, "Неизвестное значение", TextKind::Res);
//   }
//
// Bit blocks are {bit, text} rows; TReportLines::AddBitBlock writes one.
// Texts are UTF-8 literals.

struct TValueText
{
    int Value;
    const char *Text;
};

struct TBitText
{
    int Bit;
    const char *Text;
};

// Whether a table's texts are resource texts (through GetRes) or plain literals.
enum class TextKind { Plain, Res };

// The text of Text in the given kind.
QString KindText(const char *Text, TextKind Kind);

// The row's text for Value, else Fallback; both in the given kind.
QString ValueToText(std::span<const TValueText> Table, int Value, const char *Fallback,
                    TextKind Kind = TextKind::Plain);

// The row for Value, or null.
const TValueText *FindValueText(std::span<const TValueText> Table, int Value);
