/*
 * Checks how parse_gs1 classifies a marking code and fills a TMarkingDesc with flags, offsets and
 * sizes, and how GetGTIN reads the number from the same text. Lengths with a meaning of their own
 * are tried first; other codes are walked from one AI to the next. The tests also fix the result
 * codes and the rules by which a variable value ends: at its maximum length, at a separator or
 * with the data.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "FiscalDataTestUtils.h"
#include "testbench/fiscal-data/gs1_parser.h"

using namespace fiscaltest;

namespace {

const char GS = '\x1D';

// AI 01, AI 21 with a 14-character serial, AI 91 and AI 92 (88 characters).
QByteArray SampleCode()
{
    // Offsets in the record point at the AI, not at its value: 01 with 14 digits fills 0 to 15, so
    // 21 stands at 16; its serial and the separator end at 32, so 91 stands at 33 and 92 at 40.
    return QByteArray("0104600439931256") + "21" + "ABCDEFGHIJKLMN" + GS + "91" + "EE11" + GS + "92"
           + QByteArray(88, 'S');
}

int Parse(const QByteArray &code, TMarkingDesc &desc)
{
    return parse_gs1(code, quint16(code.size()), desc);
}

TEST(Gs1Parser, SampleMarkingCode)
{
    TMarkingDesc desc;
    ASSERT_EQ(Parse(SampleCode(), desc), 0);
    // The unary plus copies the field into an int: gtest takes its arguments by reference, which a
    // packed field may not allow, and a byte would be printed as a character.
    EXPECT_EQ(+desc.data_type, 17485);
    EXPECT_EQ(+desc.is_gtin_present, 1);
    EXPECT_EQ(+desc.is_serial_present, 1);
    EXPECT_EQ(+desc.is_crypto_asymmetric, 1);
    EXPECT_EQ(+desc.is_crypto_symmetric, 0);
    EXPECT_EQ(+desc.is_sscc_present, 0);
    EXPECT_EQ(+desc.is_crypto_tobacco, 0);
    EXPECT_EQ(+desc.kiz_id_offset, 0);
    EXPECT_EQ(+desc.serial_offset, 16);
    EXPECT_EQ(+desc.serial_size, 14);
    EXPECT_EQ(+desc.kpkiz_id_offset, 33);
    EXPECT_EQ(+desc.kpkiz_sign_offset, 40);
    EXPECT_EQ(GetGTIN(QString::fromLatin1(SampleCode())), "04600439931256");
}

TEST(Gs1Parser, RecordLayoutIsPacked)
{
    EXPECT_EQ(sizeof(TMarkingDesc), 27u);
    EXPECT_EQ(offsetof(TMarkingDesc, kpkiz_id_offset), 9u);
    EXPECT_EQ(offsetof(TMarkingDesc, data_type), 25u);
}

struct ClassifyCase
{
    const char *name;
    QByteArray code;
    int result;
    quint16 kind;
    const char *gtin;
};

class Gs1Classify : public ::testing::TestWithParam<ClassifyCase>
{};

TEST_P(Gs1Classify, ByLengthFirst)
{
    const ClassifyCase &c = GetParam();
    TMarkingDesc desc;
    // Garbage in the record shows that parse_gs1 writes data_type itself, also when it returns an
    // error.
    std::memset(&desc, 0xAB, sizeof(desc));
    EXPECT_EQ(Parse(c.code, desc), c.result);
    EXPECT_EQ(+desc.data_type, c.kind);
    EXPECT_EQ(GetGTIN(QString::fromLatin1(c.code)), QString::fromLatin1(c.gtin));
}

// Results in this table: 1 where no AI is recognised, 3 for an empty value, 5 for 20 characters
// without the dashes. A fixed value cut short by the end is accepted: 11 with 2403 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Gs1Classify,
    ::testing::Values(ClassifyCase{"Ean8", "46001234", 0, 17672, ""},
                      ClassifyCase{"Ean13", "4600123456789", 0, 17677, ""},
                      ClassifyCase{"Itf14", "14600123456789", 0, 18702, ""},
                      // Any 29 characters are a tobacco code: its first 14 are the GTIN.
                      ClassifyCase{"Tobacco", "x4600123456789abcdefghijklmno", 0, 17485, "x4600123456789"},
                      ClassifyCase{"FurTag", "AB-123456-CDEFGHIJKL", 0, 21062, ""},
                      ClassifyCase{"TwentyWithoutDashes", "AB1234567890CDEFGHIJ", 5, 0, ""},
                      ClassifyCase{"Empty", "", 0, 17485, ""},
                      ClassifyCase{"TooShortForGtin", "0104600", 0, 17485, ""},
                      ClassifyCase{"NonDigitAtStart", "A104600439931256", 1, 17485, ""},
                      // 31 followed by two more digits is a net-weight AI that the table lacks.
                      ClassifyCase{"NetWeight", "3103000123" "0104600439931256", 1, 17485, ""},
                      ClassifyCase{"EmptyValueAtSeparator", QByteArray("0104600439931256" "21") + GS + "91ab", 3,
                                   17485, ""},
                      ClassifyCase{"AiAtTheEnd", "0104600439931256" "21", 3, 17485, ""},
                      ClassifyCase{"FixedValueCutShort", "0104600439931256" "11" "2403", 0, 17485,
                                   "04600439931256"},
                      ClassifyCase{"SymmetricEndsTheWalk", "0104600439931256" "93" "ab" "!!!!??", 0, 17485,
                                   "04600439931256"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Gs1Parser, VariableValueAtItsMaximumLength)
{
    TMarkingDesc desc;
    // 20 characters then a separator: the separator is consumed.
    const QByteArray serial(20, '7');
    // The result is the number of characters to step over: 20 of the value and 1 separator.
    EXPECT_EQ(gs1_process_ai(21, QByteArray("21") + serial + GS + "17", 2, desc), 21);
    EXPECT_EQ(+desc.serial_size, 20);
    // 20 characters then the next AI straight away.
    ASSERT_EQ(Parse(QByteArray("21") + serial + "0104600439931256", desc), 0);
    EXPECT_EQ(+desc.serial_size, 20);
    EXPECT_EQ(+desc.is_gtin_present, 1);
    EXPECT_EQ(+desc.kiz_id_offset, 22);
    // Running to the end of the data ends the value there.
    EXPECT_EQ(gs1_process_ai(21, "21abc", 2, desc), 3);
    EXPECT_EQ(+desc.serial_size, 3);
    // Two marks at the top of the 16-bit range stand for an empty value and for an AI that is not
    // known; parse_gs1 returns 3 and 1 for such codes.
    EXPECT_EQ(gs1_process_ai(21, "21", 2, desc), 0xFFFF);
    EXPECT_EQ(gs1_process_ai(31, "31", 2, desc), 0xFFFE);
}

TEST(Gs1Parser, ExpiryAndFourDigitAis)
{
    TMarkingDesc desc;
    // 17 stands at 16 and 8005 at 24, so the third digit of 8005 is at 26. The ten characters
    // after 7003 need no separator before 240.
    const QByteArray code = QByteArray("0104600439931256") + "17" + "250101" + "8005" + "123456" + GS + "7003"
                            + "2501011200" + "240" + "ABC";
    ASSERT_EQ(Parse(code, desc), 0);
    EXPECT_EQ(+desc.is_expdate_present, 1);
    EXPECT_EQ(+desc.expdate_offset, 16);
    EXPECT_EQ(+desc.up_offset, 26); // the third digit of 8005
    EXPECT_EQ(+desc.up_size, 6);
}

TEST(Gs1Parser, WithoutGtinTheOffsetStaysZero)
{
    const QByteArray code = QByteArray("21") + "ABCDEFGHIJKL" + GS + "93" + "abcd";
    TMarkingDesc desc;
    ASSERT_EQ(Parse(code, desc), 0);
    EXPECT_EQ(+desc.is_crypto_symmetric, 1);
    EXPECT_EQ(+desc.kiz_id_offset, 0);
    // GetGTIN takes the 14 characters after the first two whatever AI opens the code; here these
    // are the serial, the separator and the 9 of 93.
    EXPECT_EQ(GetGTIN(QString::fromLatin1(code)), QString::fromLatin1(code.mid(2, 14)));
}

// Two digits are enough to tell the length: 24 and 41 mean three, 70 and 80 four, the others here
// two.
TEST(Gs1Parser, AiLengthByItsFirstDigits)
{
    const struct
    {
        quint16 digits;
        quint8 size;
    } cases[] = {{1, 2}, {21, 2}, {24, 3}, {240, 3}, {41, 3}, {410, 3}, {70, 4}, {700, 4}, {7003, 4},
                 {80, 4}, {8005, 4}, {31, 2}, {3103, 2}, {99, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(gs1_check_ai_size(c.digits), c.size) << c.digits;
}

TEST(Gs1Parser, LengthBeyondTheDataIsNotRead)
{
    TMarkingDesc desc;
    const QByteArray code("0104600439931256" "21");
    // The walk ends with the 18 bytes present and finds 21 without a value, whatever the declared
    // 400.
    EXPECT_EQ(parse_gs1(code, 400, desc), 3);
    EXPECT_EQ(parse_gs1(code.left(10), 29, desc), 0);
    EXPECT_EQ(+desc.data_type, 17485);
    EXPECT_EQ(+desc.is_gtin_present, 1);
}

} // namespace
