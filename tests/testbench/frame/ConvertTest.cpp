#include <gtest/gtest.h>

#include "testbench/frame/untConvert.h"

namespace {

TEST(ConvertTest, StrToIntReadsWhatTheStandardConversionReads)
{
    struct Case
    {
        const char *text;
        int value;
    };
    const Case good[] = {
        {"0", 0}, {"30", 30}, {"  25", 25}, {"+7", 7}, {"-12", -12}, {"2147483647", 2147483647},
        {"-2147483648", int(-2147483648LL)}, {"$1F", 31}, {"0x10", 16}, {"x0A", 10}, {"$FFFFFFFF", -1},
    };
    for (const Case &c : good)
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;

    const char *bad[] = {"", " ", "12x", "1.5", ".", "25 ", "2147483648", "-2147483649", "$", "$100000000", "--1", "٣"};
    for (const char *text : bad) {
        try {
            StrToInt(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
        }
    }
}

TEST(ConvertTest, StrToInt64ReadsSixtyFourBitsWithTheSameError)
{
    struct Case
    {
        const char *text;
        int64_t value;
    };
    const Case good[] = {
        {"4294967296", 4294967296LL}, {"-1", -1}, {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"$FFFFFFFFFFFFFFFF", -1}, {"0x100000000", 4294967296LL}, {" +5", 5},
    };
    for (const Case &c : good)
        EXPECT_EQ(StrToInt64(QString::fromUtf8(c.text)), c.value) << c.text;

    const char *bad[] = {"", "x", "9223372036854775808", "-9223372036854775809", "$10000000000000000", "1 "};
    for (const char *text : bad) {
        try {
            StrToInt64(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
        }
    }
}

} // namespace
