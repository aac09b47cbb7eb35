/*
 * Checks that RaiseDriverError throws an EDriverError with the given code and text, and that
 * result codes map to exact Russian messages.
 */
#include <gtest/gtest.h>

#include "shared/DriverError.h"

TEST(DriverErrorTest, CarriesCodeAndMessageUnchecked)
{
    // 0 and 5 must throw just like the negative codes; the function does not judge the code.
    for (int code : {-1, 0, 5, -18}) {
        try {
            RaiseDriverError(code, QStringLiteral("Нет связи"));
            FAIL() << "no exception";
        } catch (const Exception &e) {
            // Caught through the base class, so the cast proves the real type.
            const auto *de = dynamic_cast<const EDriverError *>(&e);
            ASSERT_NE(de, nullptr);
            EXPECT_EQ(de->ErrorCode(), code);
            EXPECT_EQ(de->WideMessage(), QStringLiteral("Нет связи"));
            EXPECT_EQ(e.Message(), QStringLiteral("Нет связи"));
        }
    }
}

TEST(DriverErrorTest, ResultTextsToTheCharacter)
{
    EXPECT_EQ(GetResultText(0), QStringLiteral("Ошибок нет"));
    EXPECT_EQ(GetResultText(-1), QStringLiteral("Нет связи"));
    // Cyrillic Es, then Latin "OM".
    EXPECT_EQ(GetResultText(-2), QString(QChar(0x0421)) + QStringLiteral("OM порт недоступен"));
    EXPECT_EQ(GetResultText(-3), QString(QChar(0x0421)) + QStringLiteral("OM порт занят другим приложением"));
    EXPECT_EQ(GetResultText(-18), QStringLiteral("Порт заблокирован"));
    EXPECT_EQ(SInvalidPacket(), QStringLiteral("Некорректный формат пакета"));
    // A code with no text gives an empty string.
    EXPECT_TRUE(GetResultText(-8).isEmpty());
}
