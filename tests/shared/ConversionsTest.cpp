/*
 * Pins the exact results of small conversion helpers: hex text, integers as byte strings, bits and
 * rounding, port codes, Unix time, code page 866 to 1251, and amounts typed as text. Tables of
 * input and expected output do much of the work, with the limits and the refused inputs next to
 * the ordinary cases. Tests that compare Russian texts first call RemoveTranslation, because an
 * installed catalogue is shared by the process and could change them.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "shared/LangUtils.h"
#include "shared/StringUtils.h"
#include "shared/untUtil.h"

TEST(BinUtils, StrToHexForms)
{
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    const QByteArray data("\x00\x0A\xFF", 3);
    EXPECT_EQ(StrToHex(QByteArray()), QByteArray());
    EXPECT_EQ(StrToHex(data), QByteArray("00 0A FF"));
    EXPECT_EQ(StrToHex(QByteArray("\x01\xA2\xFF")), QByteArray("01 A2 FF"));
    EXPECT_EQ(StrToHex2(QByteArray("\x01\xA2\xFF")), QByteArray("01A2FF"));
    // With true a space follows each byte, the last one too; with false there are none. Without
    // the argument spaces stand only between bytes.
    EXPECT_EQ(StrToHex(data, true), QByteArray("00 0A FF "));
    EXPECT_EQ(StrToHex(data, false), QByteArray("000AFF"));
    EXPECT_EQ(StrToHex(QByteArray(), true), QByteArray());
    EXPECT_EQ(BytesToHex(data), QStringLiteral("00 0A FF"));
}

// Digits are paired from the left within each group between spaces, and an odd last digit becomes
// a byte of its own: ABC gives AB 0C, and 1 A2 F gives 01 A2 0F. The first character that is not a
// hex digit ends the reading but keeps the bytes before it, so 12 ZZ 34 gives just 12.
TEST(BinUtils, HexToStrCases)
{
    const struct
    {
        const char *text;
        QByteArray bytes;
    } cases[] = {
        {"0", QByteArray(1, '\0')},
        {"A", "\x0A"},
        {"ABC", "\xAB\x0C"},
        {"AB CD", "\xAB\xCD"},
        {"ABCD", "\xAB\xCD"},
        {"abcd", "\xAB\xCD"},
        {"01 A2 FF", "\x01\xA2\xFF"},
        {"01A2FF", "\x01\xA2\xFF"},
        {"1 A2 F", "\x01\xA2\x0F"},
        {"  01   A2  ", "\x01\xA2"},
        {"0\t1\r\n A2", "\x01\xA2"}, // control characters neither count nor end a group
        {"12 ZZ 34", "\x12"},
        {"G1", ""},
        {"12 G", "\x12"}, // a bad last digit is dropped
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToStr(QByteArray(c.text)), c.bytes);
    }
    EXPECT_EQ(HexToBytes(QStringLiteral("01 a2")), QByteArray("\x01\xA2"));
}

// The index counts from 1 and the lowest byte comes first: in 01 02 03, index 2 with count 2 takes
// 02 03 and gives 0x0302. A range that does not lie fully inside the data gives 0, not a partial
// number.
TEST(BinUtils, BinToIntAndIntToBin)
{
    const QByteArray d("\x01\x02\x03");
    const struct
    {
        int index, count;
        int64_t value;
    } cases[] = {
        {2, 2, 0x0302}, {2, 3, 0}, {0, 1, 0}, {1, 3, 0x030201}, {3, 1, 3}, {4, 1, 0}, {1, 0, 0}, {1, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
        EXPECT_EQ(BinToInt(d, c.index, c.count), c.value);
    }
    const QByteArray eight(8, '\xFF');
    EXPECT_EQ(BinToInt(eight, 1, 8), -1);
    // Nine bytes are there, but they do not fit into 64 bits, so the result is 0 and not the first
    // eight.
    EXPECT_EQ(BinToInt(QByteArray(9, '\x01'), 1, 9), 0);
    EXPECT_EQ(BinToInt(QByteArray("\xFF\xFF"), 1, 2), 0xFFFF); // no sign extension

    EXPECT_EQ(IntToBin(0x0302, 2), QByteArray("\x02\x03"));
    EXPECT_EQ(IntToBin(0x0302, 0), QByteArray());
    // A size that is zero or above eight gives an empty array, the counterpart of the 0 that
    // BinToInt returns.
    EXPECT_EQ(IntToBin(0x0302, 9), QByteArray());
    EXPECT_EQ(IntToBin(-1, 8), eight);
    for (int64_t v : {int64_t(0), int64_t(-2), std::numeric_limits<int64_t>::min(), int64_t(0x1122334455667788)})
        EXPECT_EQ(BinToInt(IntToBin(v, 8), 1, 8), v);
}

TEST(BinUtils, BitsRoundingAndSmallHelpers)
{
    uint8_t b = 0;
    SetBit(b, 3);
    EXPECT_EQ(b, 8);
    // Bit 9 lies outside the byte and changes nothing. The bit number wraps at 32, not at 8,
    // otherwise this call would set bit 1.
    SetBit(b, 9);
    EXPECT_EQ(b, 8);
    SetBit(b, 32); // modulo 32: bit 0
    EXPECT_EQ(b, 9);
    EXPECT_TRUE(TestBit(8, 3));
    EXPECT_TRUE(TestBit(8, 35));
    EXPECT_FALSE(TestBit(8, 2));
    EXPECT_TRUE(TestBit(int(0x80000000u), 31));

    // Values go to the nearest multiple of the step, halves away from zero: 7.5 is one and a half
    // steps of 5 and becomes 10. 2.345 has no exact binary form, yet it must be treated as a half
    // and give 2.35.
    const struct
    {
        double value, step, result;
    } rounds[] = {
        {2.345, 0.01, 2.35}, {-2.345, 0.01, -2.35}, {2.344, 0.01, 2.34}, {0.0, 0.01, 0.0}, {7.5, 5, 10}, {1234.56, 0.01, 1234.56},
    };
    for (const auto &r : rounds)
        EXPECT_NEAR(ExRound(r.value, r.step), r.result, 1e-9) << r.value;

    EXPECT_EQ(Min(3, -4), -4);
    EXPECT_EQ(Int64ToStr(-9223372036854775807LL - 1), QByteArray("-9223372036854775808"));
    EXPECT_EQ(AddLeadingZeros("42", 5), QByteArray("00042"));
    // A text longer than the width is cut to its first characters, not returned whole.
    EXPECT_EQ(AddLeadingZeros("123456", 3), QByteArray("123"));
    EXPECT_EQ(AddLeadingZeros("123", 3), QByteArray("123"));
}

// The code keeps the top and bottom four bits of a port and decoding puts 03 between them: 0x75
// becomes 0x7035. So each of the 256 codes survives the round trip, but a port with other middle
// bits does not.
TEST(untUtil, TcpPortCode)
{
    EXPECT_EQ(DecodeTCPPort(0x75), 0x7035);
    EXPECT_EQ(EncodeTCPPort(0x7035), 0x75);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(EncodeTCPPort(DecodeTCPPort(uint8_t(code))), code);
    EXPECT_NE(DecodeTCPPort(EncodeTCPPort(0x7045)), 0x7045); // bits 4..11 are not 0x03
}

TEST(untUtil, UnixTime)
{
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, where Unix time starts; half a
    // day more is 43200 seconds.
    EXPECT_EQ(DateTimeToUnix(25569.0), 0);
    EXPECT_EQ(DateTimeToUnix(25569.5), 43200);
    EXPECT_EQ(DateTimeToUnix(25569.0 + 1.4 / 86400), 1); // rounded
    EXPECT_DOUBLE_EQ(UnixToDateTime(86400), 25570.0);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
    // Converting NaN to an integer is undefined in C++, so a fixed result of 0 is expected for it.
    EXPECT_EQ(DateTimeToUnix(std::nan("")), 0);
}

TEST(untUtil, Cp866To1251)
{
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(Char866To1251(uint8_t(b)), b);
    EXPECT_EQ(Char866To1251(0x80), 0xC0);
    EXPECT_EQ(Char866To1251(0xF1), 0xB8);
    EXPECT_EQ(Char866To1251(0xFC), 0xB9); // №
    // Counts the upper codes that come out as a question mark, so a table entry gained or lost
    // shows up even if it is not among the codes named here.
    int lost = 0;
    for (int b = 0x80; b < 256; ++b) {
        if (Char866To1251(uint8_t(b)) == '?')
            ++lost;
    }
    EXPECT_EQ(lost, 51);
    EXPECT_EQ(Char866To1251(0xB0), '?');
    EXPECT_EQ(Char866To1251(0xF9), '?');
    EXPECT_EQ(Char866To1251(0xFB), '?');
    EXPECT_EQ(Char866To1251(0xFE), '?');
    EXPECT_EQ(Str866To1251(QByteArray("A\x80\xF1")), QByteArray("A\xC0\xB8"));
}

TEST(untUtil, EmptyFieldTextsAndCheckIntStr)
{
    RemoveTranslation();
    EXPECT_EQ(GetINN(QString()), QStringLiteral("не задан"));
    EXPECT_EQ(GetINN(QStringLiteral("7701")), QStringLiteral("7701"));
    EXPECT_EQ(GetSerialNumber(QString()), QStringLiteral("не введен"));
    // The second argument is a bit number, not a mask: 4 has bit 2 set and bit 1 clear.
    EXPECT_EQ(GetBitStr(4, 2), QStringLiteral("[да]"));
    EXPECT_EQ(GetBitStr(4, 1), QStringLiteral("[нет]"));

    EXPECT_NO_THROW(CheckIntStr(QString(1024, QLatin1Char('1')), QStringLiteral("Password")));
    try {
        CheckIntStr(QString(1025, QLatin1Char('1')), QStringLiteral("Password"));
        FAIL() << "1025 characters accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Некорректное значение в поле \"Password\""));
    }
}

TEST(untUtil, GetSummParsesAmounts)
{
    const struct
    {
        const char *text;
        int64_t amount;
    } cases[] = {
        {"1 234,56", 12345600},
        {"1234.56", 12345600},
        {"10995116277", 109951162770000LL},
        {"-5", -50000},
        {"0,005", 100}, // rounded to 0.01, half away from zero
        {"-0,005", -100},
        {"2,344", 23400},
        {"1e3", 10000000},
        {"-900000000000000", -9000000000000000000LL}, // the lowest that fits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetSumm(QString::fromUtf8(c.text), QStringLiteral("Summ1")), c.amount);
    }
}

// The limits are not symmetric. Upwards 10995116277 is accepted and one hundredth more is refused;
// downwards the 64-bit result sets the bound, as -922337203685478 times 10000 no longer fits.
// Malformed, empty and non-finite inputs give the same message, which names the field.
TEST(untUtil, GetSummRefusesWithOneText)
{
    RemoveTranslation();
    const QString expected = QStringLiteral("Некорректное значение в поле\r\n\"Price\"");
    for (const char *text : {"10995116277.01", "12a", "", "1.2.3", "nan", "NaN", "inf", "-inf", "-1e20", "1e400",
                             "-922337203685478", ","}) {
        SCOPED_TRACE(text);
        try {
            GetSumm(QString::fromUtf8(text), QStringLiteral("Price"));
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

TEST(untUtil, GetSummIgnoresTheUserLocale)
{
    const QLocale saved;
    // German uses the point for grouping and the comma for decimals, so a parser that followed the
    // default locale could misread 1.5. The default is process-wide and is put back at the end for
    // later tests.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(GetSumm(QStringLiteral("1.5"), QStringLiteral("Summ1")), 15000);
    EXPECT_EQ(GetSumm(QStringLiteral("1,5"), QStringLiteral("Summ1")), 15000);
    QLocale::setDefault(saved);
}
