/*
 * Checks that codes 0 to 9 give their baud rates and that codes outside, such as -1 or 10, give
 * 4800.
 */
#include <gtest/gtest.h>

#include "shared/BaudRates.h"

TEST(BaudRatesTest, CodesAndFallback)
{
    const struct
    {
        int code, baud;
    } cases[] = {{0, 2400}, {1, 4800}, {2, 9600}, {3, 19200}, {4, 38400}, {5, 57600}, {6, 115200},
                 {7, 230400}, {8, 460800}, {9, 921600}, {10, 4800}, {-1, 4800}, {1000, 4800}};
    for (const auto &c : cases)
        EXPECT_EQ(IntToBaudRate(c.code), c.baud) << c.code;
}
