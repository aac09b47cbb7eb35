/*
 * Runs CRCCITT16 over a table of named inputs and compares each checksum with a known value.
 */
#include <gtest/gtest.h>

#include "shared/Crc16.h"

namespace {

struct Crc16Case
{
    const char *name;
    QByteArray data;
    quint16 polynomial;
    // Part of each case because it alone changes the result: the same nine digits give 0x29B1 from
    // 0xFFFF.
    quint16 initial;
    quint16 expected;
};

class Crc16Test : public ::testing::TestWithParam<Crc16Case>
{};

TEST_P(Crc16Test, GivesTheCheckValue)
{
    const Crc16Case &c = GetParam();
    EXPECT_EQ(CRCCITT16(c.data, c.polynomial, c.initial), c.expected);
}

// The lambda names each test after its case, so names must be unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Crc16, Crc16Test,
    ::testing::Values(Crc16Case{"IBM3740", "123456789", 0x1021, 0xFFFF, 0x29B1},
                      Crc16Case{"NoBytesGiveTheInitialValue", QByteArray(), 0x1021, 0xFFFF, 0xFFFF},
                      // Same polynomial from zero: CRC-16/XMODEM.
                      Crc16Case{"Xmodem", "123456789", 0x1021, 0x0000, 0x31C3},
                      // High bytes must not sign-extend into the register.
                      Crc16Case{"HighBytes", QByteArray("\xFF\x80", 2), 0x1021, 0xFFFF, 0x8F78}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
