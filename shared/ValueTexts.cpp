/*
 * Finds a code's row by a linear search and passes its text, or the fallback, through one
 * conversion, so both are treated alike.
 */
#include "shared/ValueTexts.h"

#include "shared/LangUtils.h"

QString KindText(const char *Text, TextKind Kind)
{
    return Kind == TextKind::Res ? GetRes(Text) : QString::fromUtf8(Text);
}

// The first matching row wins; the pointer leads into the caller's table.
const TValueText *FindValueText(std::span<const TValueText> Table, int Value)
{
    for (const TValueText &row : Table)
        if (row.Value == Value)
            return &row;
    return nullptr;
}

QString ValueToText(std::span<const TValueText> Table, int Value, const char *Fallback, TextKind Kind)
{
    const TValueText *row = FindValueText(Table, Value);
    return KindText(row ? row->Text : Fallback, Kind);
}
