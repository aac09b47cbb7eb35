/*
 * Checks the static encoders and decoders of TFormatTLV mostly against byte strings written out by
 * hand, so an error shared by both directions still shows. Encoders run from one parameterised
 * table, in which a row is a deferred call and its expected hex; decoders have separate tests by
 * kind of value. Refusals are checked by the message that ErrorOf catches. The decimal text test
 * runs under a comma locale, because its output must keep a point.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "FiscalDataTestUtils.h"
#include "testbench/fiscal-data/FormatTLV.h"

using namespace fiscaltest;

namespace {

struct EncodeCase
{
    const char *name;
    // Held as a callable so that the encoder runs inside the test body, where an exception fails
    // that one row instead of the registration of the whole table.
    std::function<QByteArray()> encode;
    const char *expected;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase>
{};

// A decimal value is one byte with the number of decimals, then the digits as a little-endian
// integer without trailing zeros. 123450 ten-thousandths are 12.345: 03, then 12345 = 0x3039 as 39
// 30. A double counts to six decimals, so 2.9999996 is encoded as 3 and gives 00 03 00 in three
// bytes.
TEST_P(EncodeTest, GivesTheValueBytes)
{
    EXPECT_EQ(GetParam().encode().toHex(' '), Hex(GetParam().expected).toHex(' '));
}

// Currency values are counts of ten-thousandths.
INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodeTest,
    ::testing::Values(
        EncodeCase{"VlnZero", [] { return TFormatTLV::VLN2ValueTLV(0); }, "00"},
        EncodeCase{"Vln255", [] { return TFormatTLV::VLN2ValueTLV(255); }, "FF"},
        EncodeCase{"Vln256", [] { return TFormatTLV::VLN2ValueTLV(256); }, "0001"},
        EncodeCase{"VlnAllBits", [] { return TFormatTLV::VLN2ValueTLV(-1); }, "FFFFFFFFFFFFFFFF"},
        EncodeCase{"VlnLen", [] { return TFormatTLV::VLN2ValueTLVLen(0x0102, 4); }, "02010000"},
        EncodeCase{"VlnLenPastEight", [] { return TFormatTLV::VLN2ValueTLVLen(-1, 10); },
                   "FFFFFFFFFFFFFFFF0000"},
        EncodeCase{"VlnLenZero", [] { return TFormatTLV::VLN2ValueTLVLen(5, 0); }, ""},
        EncodeCase{"IntDropsHighBytes", [] { return TFormatTLV::Int2ValueTLV(300, 1); }, "2C"},
        EncodeCase{"IntLittleEndian", [] { return TFormatTLV::Int2ValueTLV(0x1234, 4); }, "34120000"},
        EncodeCase{"IntNegative", [] { return TFormatTLV::Int2ValueTLV(-2, 2); }, "FEFF"},
        EncodeCase{"FvlnThreeDecimals", [] { return TFormatTLV::FVLN2ValueTLV(123450); }, "033930"},
        EncodeCase{"FvlnWhole", [] { return TFormatTLV::FVLN2ValueTLV(50000); }, "0005"},
        EncodeCase{"FvlnZero", [] { return TFormatTLV::FVLN2ValueTLV(0); }, "0000"},
        EncodeCase{"FvlnTenth", [] { return TFormatTLV::FVLN2ValueTLV(1000); }, "0101"},
        EncodeCase{"FvlnFourDecimals", [] { return TFormatTLV::FVLN2ValueTLV(1); }, "0401"},
        EncodeCase{"FvlnLen", [] { return TFormatTLV::FVLN2ValueTLVLen(123450, 4); }, "03393000"},
        EncodeCase{"FvlnHugeDoesNotOverflow",
                   [] { return TFormatTLV::FVLN2ValueTLV(std::numeric_limits<qint64>::max()); },
                   "04FFFFFFFFFFFFFF7F"},
        EncodeCase{"FvlndRoundsUpTheInteger", [] { return TFormatTLV::FVLND2ValueTLVLen(2.9999996, 3); },
                   "000300"},
        EncodeCase{"FvlndSixDecimals", [] { return TFormatTLV::FVLND2ValueTLVLen(0.123456, 4); }, "0640E201"},
        EncodeCase{"FvlndDropsTrailingZeros", [] { return TFormatTLV::FVLND2ValueTLVLen(1.5, 3); }, "010F00"},
        EncodeCase{"UnixEpoch", [] { return TFormatTLV::UnixTime2ValueTLV(25569.0); }, "00000000"},
        EncodeCase{"UnixOneDay", [] { return TFormatTLV::UnixTime2ValueTLV(25570.0); }, "80510100"},
        EncodeCase{"UnixNearestSecond", [] { return TFormatTLV::UnixTime2ValueTLV(25569.0 + 0.9 / 86400); },
                   "01000000"},
        EncodeCase{"UnixLow32Bits", [] { return TFormatTLV::UnixTime2ValueTLV(25569.0 - 1.0 / 86400); },
                   "FFFFFFFF"},
        EncodeCase{"AsciiCp866", [] { return TFormatTLV::ASCII2ValueTLV(U("Чек 1")); }, "97A5AA2031"},
        EncodeCase{"AsciiEmpty", [] { return TFormatTLV::ASCII2ValueTLV(QString()); }, ""},
        EncodeCase{"FormatByte", [] { return TFormatTLV::Format(tlvByte, 300); }, "2C"},
        EncodeCase{"FormatInt16", [] { return TFormatTLV::Format(tlvInt16, 0x1234); }, "3412"},
        EncodeCase{"FormatInt32", [] { return TFormatTLV::Format(tlvInt32, 1); }, "01000000"},
        EncodeCase{"FormatVln", [] { return TFormatTLV::Format(tlvVLN, 256); }, "0001"},
        EncodeCase{"FormatFvln", [] { return TFormatTLV::Format(tlvFVLN, 12.345); }, "033930"},
        EncodeCase{"FormatUnixTime",
                   [] {
                       // The time has no zone given, and the expected 86401 seconds (0x15181) are
                       // its own clock reading, so Format must not shift it by the zone of the
                       // machine.
                       return TFormatTLV::Format(tlvUnixTime, QDateTime(QDate(1970, 1, 2), QTime(0, 0, 1)));
                   },
                   "81510100"},
        EncodeCase{"FormatUnixTimeNumber", [] { return TFormatTLV::Format(tlvUnixTime, 25570.0); }, "80510100"},
        EncodeCase{"FormatAscii", [] { return TFormatTLV::Format(tlvASCII, U("Чек")); }, "97A5AA"},
        EncodeCase{"FormatStlvGivesNothing", [] { return TFormatTLV::Format(tlvSTLV, 5); }, ""},
        EncodeCase{"FormatUnknownGivesNothing", [] { return TFormatTLV::Format(tlvUnknown, 5); }, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Eight bytes are the width of the 64-bit integer, so 9 is refused here, although VLN2ValueTLVLen
// pads to 10 bytes with zeros and gives an empty value for length 0.
TEST(FormatTLV, IntSizeOutsideOneToEightIsRefused)
{
    for (int size : {0, 9, -1})
        EXPECT_EQ(ErrorOf([size] { TFormatTLV::Int2ValueTLV(1, size); }), "to large data") << size;
}

TEST(FormatTLV, IntegerDecoding)
{
    EXPECT_EQ(TFormatTLV::ValueTLV2Int(Hex("3412")), 0x1234);
    EXPECT_EQ(TFormatTLV::ValueTLV2Int(QByteArray()), 0);
    EXPECT_EQ(TFormatTLV::ValueTLV2Int(Hex("010203040506070809")), 0x0807060504030201);
    EXPECT_EQ(TFormatTLV::ValueTLV2Int(Hex("FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(TFormatTLV::ValueTLV2VLN(Hex("0001")), 256);
}

TEST(FormatTLV, FvlnDecodingRoundsHalfToEven)
{
    // 123456 with five decimals: 1.23456 to four decimals.
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("0540E20100")), 12346);
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("033930")), 123450);
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("0005")), 50000);
    // 0x19 is 25: with five decimals 2.5 ten-thousandths, a tie that goes to the even 2. 0x23 is
    // 35, or 3.5, and goes to 4; rounding half up would give 3 for the first.
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("0519")), 2); // 0.00025 -> 0.0002
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("0523")), 4); // 0.00035 -> 0.0004
    // 9223372036854775807 with eight decimals is 922337203685477.5807 ten-thousandths; the largest
    // 64-bit value must be rounded up without overflowing on the way.
    EXPECT_EQ(TFormatTLV::ValueTLV2FVLN(Hex("08FFFFFFFFFFFFFF7F")), 922337203685478LL);
}

class FvlnText : public CommaLocale
{};

TEST_F(FvlnText, HasExactlyPDecimalsAndAPoint)
{
    // Unlike the numeric decoder, the text keeps trailing zeros and every decimal: 01 00 gives
    // 0.0, and 08 01 puts seven zeros after the point. Empty data gives empty text.
    const struct
    {
        const char *bytes;
        const char *text;
    } cases[] = {
        {"023930", "123.45"}, {"0005", "5"}, {"", ""}, {"0305", "0.005"}, {"0100", "0.0"},
        {"0801", "0.00000001"}, {"00FFFFFFFFFFFFFF7F", "9223372036854775807"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFormatTLV::ValueTLV2FVLNstr(Hex(c.bytes)), U(c.text)) << c.bytes;
}

TEST(FormatTLV, FvlnTooShortOrPointTooFarIsRefused)
{
    const QString error = U("Неверная длина FVLN");
    for (const char *bytes : {"0901", "02", "FF0102"}) {
        EXPECT_EQ(ErrorOf([&] { TFormatTLV::ValueTLV2FVLNstr(Hex(bytes)); }), error) << bytes;
        EXPECT_EQ(ErrorOf([&] { TFormatTLV::ValueTLV2FVLN(Hex(bytes)); }), error) << bytes;
    }
    // For no data at all the two decoders differ: the number is refused, while the text in the
    // test above is empty.
    EXPECT_EQ(ErrorOf([] { TFormatTLV::ValueTLV2FVLN(QByteArray()); }), error);
}

TEST(FormatTLV, UnixTimeDecoding)
{
    const auto asDateTime = [](double d) {
        const qint64 secs = qint64(std::llround((d - 25569.0) * 86400.0));
        return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(secs);
    };
    // Data that is not four bytes long gives 0.0, which differs from the 25569.0 of four zero
    // bytes.
    EXPECT_EQ(TFormatTLV::ValueTLV2UnixTime(Hex("000000")), 0.0);
    EXPECT_EQ(TFormatTLV::ValueTLV2UnixTime(Hex("0000000000")), 0.0);
    EXPECT_EQ(TFormatTLV::ValueTLV2UnixTime(Hex("00000000")), 25569.0);
    // The four bytes are unsigned: as a signed number FF FF FF FF would be one second before 1970.
    EXPECT_EQ(asDateTime(TFormatTLV::ValueTLV2UnixTime(Hex("FFFFFFFF"))),
              QDateTime(QDate(2106, 2, 7), QTime(6, 28, 15), Qt::UTC));
    // Round trip through the encoder, no zone shift either way.
    const QByteArray bytes = Hex("5A1FF465");
    EXPECT_EQ(TFormatTLV::UnixTime2ValueTLV(TFormatTLV::ValueTLV2UnixTime(bytes)), bytes);
}

TEST(FormatTLV, AsciiDecodingStopsAtZero)
{
    // The size is passed because the constructor would otherwise stop at the zero itself and leave
    // the decoder nothing to cut off.
    EXPECT_EQ(TFormatTLV::ValueTLV2ASCII(QByteArray("AB\0CD", 5)), "AB");
    EXPECT_EQ(TFormatTLV::ValueTLV2ASCII(Hex("8FE0A8A2A5E2")), U("Привет"));
    EXPECT_EQ(TFormatTLV::ValueTLV2ASCII(QByteArray()), QString());
    EXPECT_EQ(TFormatTLV::ValueTLV2ASCII(TFormatTLV::ASCII2ValueTLV(U("Кассир Ё"))), U("Кассир Ё"));
}

// A tag that the table does not list, such as 1000, gives tlvUnknown, for which Format returns no
// bytes.
TEST(FormatTLV, TypeTableIsItsOwn)
{
    const struct
    {
        int tag;
        TypeTLV type;
    } cases[] = {
        {7, tlvSTLV},     {1029, tlvSTLV},  {1047, tlvSTLV},   {1067, tlvSTLV},  {1068, tlvSTLV},
        {1014, tlvASCII}, {1017, tlvASCII}, {1019, tlvASCII},  {1039, tlvASCII}, {1015, tlvInt32},
        {1078, tlvInt32}, {1022, tlvByte},  {1000, tlvUnknown}, {0, tlvUnknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFormatTLV::GetTypeTLV(c.tag), c.type) << c.tag;
}

} // namespace
