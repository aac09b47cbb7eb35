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

} // namespace
