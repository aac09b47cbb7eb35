/*
 * Checks the lookup of texts by value in TValueText tables, with a fallback for values that have
 * no row. Texts of the Res kind, the fallback included, pass through the installed translation,
 * while Plain ones come back as written.
 */
#include <gtest/gtest.h>

#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"

namespace {

// The values are neither in order nor without gaps, so a lookup by index would fail: 7 is in row
// 1.
constexpr TValueText Colours[] = {{0, "красный"}, {7, "зелёный"}, {-1, "нет"}};

TEST(ValueTextsTest, LookupGivesTheRowsTextElseTheFallback)
{
    struct Case { int value; const char *text; };
    const Case cases[] = {{0, "красный"}, {7, "зелёный"}, {-1, "нет"}, {1, "другой"}, {255, "другой"}};
    for (const Case &c : cases)
        EXPECT_EQ(ValueToText(Colours, c.value, "другой"), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(FindValueText(Colours, 3), nullptr);
    EXPECT_EQ(FindValueText(Colours, 7), &Colours[1]);
}

TEST(ValueTextsTest, ResourceTablesGoThroughTheCatalogue)
{
    // A resource text the English catalogue knows; the plain kind leaves it alone.
    ASSERT_TRUE(InstallTranslation("EN"));
    constexpr TValueText texts[] = {{0, "Нет открытого документа"}};
    EXPECT_NE(ValueToText(texts, 0, "Неизвестное значение", TextKind::Res), QStringLiteral("Нет открытого документа"));
    EXPECT_EQ(ValueToText(texts, 0, "Неизвестное значение", TextKind::Plain), QStringLiteral("Нет открытого документа"));
    EXPECT_EQ(ValueToText(texts, 1, "Неизвестное значение", TextKind::Res), GetRes("Неизвестное значение"));
    // The translation outlives the test unless removed; the check after it shows that the same
    // table then gives its own text again.
    RemoveTranslation();
    EXPECT_EQ(ValueToText(texts, 0, "Неизвестное значение", TextKind::Res), QStringLiteral("Нет открытого документа"));
}

} // namespace
