#include <gtest/gtest.h>

#include "FiscalDataTestUtils.h"
#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVParser.h"

using namespace fiscaltest;

namespace {

// Numbers shown, no indent: the read-out export's form.
QString ExportText(const QByteArray &bytes)
{
    TTLVParser parser;
    parser.Parse(bytes);
    return parser.Items().GetText2(true, QString());
}

QByteArray Item(quint16 tag, const QByteArray &value)
{
    return TFormatTLV::Int2ValueTLV(tag, 2) + TFormatTLV::Int2ValueTLV(value.size(), 2) + value;
}

struct LineCase
{
    const char *name;
    const char *bytes;
    const char *text;
};

class TagLine : public CommaLocale, public ::testing::WithParamInterface<LineCase>
{};

TEST_P(TagLine, RendersTheValue)
{
    EXPECT_EQ(ExportText(Hex(GetParam().bytes)), U(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Values, TagLine,
    ::testing::Values(
        LineCase{"UInt32", "0E04 0400 05000000", "1038,СМЕНА:5\r\n"},
        LineCase{"CutShort", "0E04 0800 05000000", "1038,СМЕНА:Ошибка! Некорректная длина\r\n"},
        LineCase{"Unknown", "0F27 0100 00", "9999,НЕИЗВЕСТНЫЙ ТЕГ\r\n"},
        LineCase{"CalcType", "1E04 0100 01", "1054,ПРИЗН. РАСЧЕТА:1 (Приход)\r\n"},
        LineCase{"CalcTypeUnknown", "1E04 0100 07", "1054,ПРИЗН. РАСЧЕТА:7 (Неизв. тип: 7)\r\n"},
        LineCase{"TaxSystems", "1F04 0100 03", "1055,СНО:3 (ОБЩ.+УД)\r\n"},
        LineCase{"NoTaxSystem", "2604 0100 00", "1062,СНО:0 (Нет)\r\n"},
        LineCase{"FormatVersion", "B904 0100 02", "1209,ВЕРСИЯ ФФД:2 (1.05)\r\n"},
        LineCase{"FormatVersionOther", "A504 0100 09", "1189,ФФД ККТ:9 (9)\r\n"},
        LineCase{"ReasonCodes", "B504 0400 05000000", "1205,ИЗМ. СВЕД. О ККТ:1,3\r\n"},
        LineCase{"ReasonCodeTopBit", "B504 0400 00000080", "1205,ИЗМ. СВЕД. О ККТ:32\r\n"},
        LineCase{"UInt16", "BD04 0200 FFFF", "1213,РЕСУРС КЛЮЧЕЙ:65535\r\n"},
        LineCase{"Amount", "FC03 0300 393000", "1020,ИТОГ:123.45\r\n"},
        LineCase{"SmallAmount", "FC03 0100 05", "1020,ИТОГ:0.05\r\n"},
        LineCase{"Numerator", "0D05 0100 05", "1293,ЧИСЛИТЕЛЬ:5\r\n"},
        LineCase{"Quantity", "FF03 0300 033930", "1023,КОЛ-ВО ПРЕДМ. РАСЧЕТА:12.345\r\n"},
        LineCase{"EmptyQuantity", "FF03 0000", "1023,КОЛ-ВО ПРЕДМ. РАСЧЕТА:\r\n"},
        LineCase{"StringTrimmedAtZero", "FD03 0B00 2020 88A2A0ADAEA2 20 00 41", "1021,КАССИР:Иванов\r\n"},
        LineCase{"ByteArray", "8A04 0300 444D 0F", "1162,КТ:44 4D 0F\r\n"},
        LineCase{"FiscalSign", "3504 0600 00010A0B0C0D", "1077,ФП:168496141 (00010A0B0C0D)\r\n"},
        // Too short for the sign's offsets: shown as the bytes it has.
        LineCase{"FiscalSignTooShort", "3504 0300 010203", "1077,ФП:01 02 03\r\n"},
        LineCase{"FiscalSignEmpty", "3504 0000", "1077,ФП:\r\n"},
        LineCase{"DateTime", "F403 0400 7040F465", "1012,ДАТА, ВРЕМЯ:15.03.2024 12:34:56\r\n"},
        LineCase{"DateTimeAtMidnight", "F403 0400 808FF365", "1012,ДАТА, ВРЕМЯ:15.03.2024\r\n"},
        LineCase{"DateOnly", "4A04 0400 7040F465", "1098,ФД НЕ ПЕРЕДАНЫ С:15.03.2024\r\n"},
        LineCase{"DateWrongLength", "9A04 0300 7040F4", "1178,ДАТА СОВЕРШ. КОРРЕКТ. РАСЧ.:30.12.1899\r\n"},
        LineCase{"EmptyStructure", "0300 0000", "3,Кассовый чек:\r\n"},
        LineCase{"Receipt", "0300 0B00 1E04 0100 01 FC03 0200 3930",
                 "3,Кассовый чек:\r\n  1054,ПРИЗН. РАСЧЕТА:1 (Приход)\r\n  1020,ИТОГ:123.45\r\n"},
        LineCase{"TwoBytesLeft", "0E04 0400 05000000 0E04", "1038,СМЕНА:5\r\n1038,СМЕНА:0\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TLVParser, EmptyAndTooShortData)
{
    TTLVParser parser;
    parser.Parse(QByteArray());
    EXPECT_EQ(parser.Items().Count(), 0);
    EXPECT_EQ(parser.Tags().Count(), 269);
    for (const char *bytes : {"01", "0102", "010203"})
        EXPECT_EQ(ErrorOf([&] { parser.Parse(Hex(bytes)); }), "TLV length error") << bytes;
}

TEST(TLVParser, NodesCarryTheDeclaredAndThePresentLength)
{
    TTLVParser parser;
    parser.Parse(Hex("0E04 0800 05000000"));
    ASSERT_EQ(parser.Items().Count(), 1);
    const TTLVTag *shift = parser.Items().Items(0);
    EXPECT_EQ(shift->Data(), Hex("05000000"));
    EXPECT_EQ(shift->DataLen(), 8);
    EXPECT_EQ(shift->Owner(), &parser.Items());
    EXPECT_EQ(shift->ShortDescription(), U("СМЕНА"));
    EXPECT_EQ(shift->GetBinData(), Hex("0E04 0400 05000000"));

    parser.Parse(Hex("0F27 0100 00"));
    const TTLVTag *unknown = parser.Items().Items(0);
    EXPECT_EQ(parser.Items().Count(), 1);
    EXPECT_EQ(unknown->TagID(), 9999);
    EXPECT_EQ(unknown->TagType(), ttUnknown);
    EXPECT_TRUE(unknown->FixedLength());
    EXPECT_EQ(unknown->TagLen(), 0);
    EXPECT_TRUE(unknown->ShortDescription().isEmpty());
}

TEST(TLVParser, StructureErrorsEndTheWholeParse)
{
    TTLVParser parser;
    // A good item, then a receipt whose value is two bytes long.
    EXPECT_EQ(ErrorOf([&] { parser.Parse(Hex("0E04 0400 05000000 0300 0200 0102")); }), "TLV length error");
    // What was read before the error stays.
    ASSERT_EQ(parser.Items().Count(), 2);
    EXPECT_EQ(parser.Items().Items(0)->TagID(), 1038);

    parser.Parse(Hex("0300 0000"));
    ASSERT_EQ(parser.Items().Count(), 1);
    EXPECT_EQ(parser.Items().Items(0)->Items().Count(), 0);
}

// A read-out container holding a receipt with an item, an agent's data
// inside it, an unknown tag and a value cut short at the end.
QByteArray NestedDocument(bool cutShort)
{
    const QByteArray agent = Item(1223, Item(1073, "+7900") + Item(0x7777, Hex("AA")));
    const QByteArray position = Item(1059, Item(1030, TFormatTLV::ASCII2ValueTLV(U("Хлеб"))) + Item(1079, Hex("E803"))
                                               + Item(1023, Hex("00 01")) + agent);
    QByteArray receipt = Item(1054, Hex("01")) + position + Item(1020, Hex("E803"));
    if (cutShort)
        receipt += Hex("0E04 0800 0500");
    return Item(65011, Item(3, receipt));
}

class NestedRendering : public CommaLocale
{};

TEST_F(NestedRendering, IndentsEveryLevel)
{
    EXPECT_EQ(ExportText(NestedDocument(true)),
              U("65011,АВТ.РЕЖИМ, ФФД 1.1:\r\n"
                "  3,Кассовый чек:\r\n"
                "    1054,ПРИЗН. РАСЧЕТА:1 (Приход)\r\n"
                "    1059,ПРЕДМ. РАСЧЕТА:\r\n"
                "      1030,НАИМЕН. ПРЕДМ. РАСЧЕТА:Хлеб\r\n"
                "      1079,ЦЕНА ЗА ЕД. ПРЕДМ. РАСЧ.:10.00\r\n"
                "      1023,КОЛ-ВО ПРЕДМ. РАСЧЕТА:1\r\n"
                "      1223,ДАННЫЕ АГЕНТА:\r\n"
                "        1073,ТЛФ. ПЛ. АГЕНТА:+7900\r\n"
                "        30583,НЕИЗВЕСТНЫЙ ТЕГ\r\n"
                "    1020,ИТОГ:10.00\r\n"
                "    1038,СМЕНА:Ошибка! Некорректная длина\r\n"));

    TTLVParser parser;
    parser.Parse(NestedDocument(false));
    EXPECT_EQ(parser.Items().GetText2(false, QStringLiteral(">")).section(QStringLiteral("\r\n"), 0, 2),
              U(">АВТ.РЕЖИМ, ФФД 1.1:\r\n>  Кассовый чек:\r\n>    ПРИЗН. РАСЧЕТА:1 (Приход)"));
}

TEST_F(NestedRendering, ParserTextIndentsByOneBlank)
{
    TTLVParser parser;
    const QString plain = parser.ParseTLV(NestedDocument(false));
    EXPECT_TRUE(plain.startsWith(U("АВТ.РЕЖИМ, ФФД 1.1:\r\n Кассовый чек:\r\n  ПРИЗН. РАСЧЕТА:1 (Приход)\r\n")))
        << plain.toStdString();
    parser.SetShowTagNumbers(true);
    const QString numbered = parser.ParseTLVAsHex(NestedDocument(false).toHex(' '));
    EXPECT_TRUE(numbered.startsWith(U("65011,АВТ.РЕЖИМ, ФФД 1.1:\r\n 3,Кассовый чек:\r\n")));
    EXPECT_TRUE(numbered.endsWith(U("  1020,ИТОГ:10.00\r\n")));
}

TEST(TLVParser, BinaryFormReproducesTheBytes)
{
    TTLVParser parser;
    const QByteArray whole = NestedDocument(false);
    parser.Parse(whole);
    EXPECT_EQ(parser.Items().GetBinData(), whole);
    EXPECT_EQ(parser.Items().FindTag(1073)->Data(), "+7900");
    EXPECT_TRUE(parser.Items().TagExists(0x7777));

    // A cut value is written with the length it has.
    parser.Parse(Hex("0E04 0800 0500"));
    EXPECT_EQ(parser.Items().GetBinData(), Hex("0E04 0200 0500"));
}

TEST(TLVParser, BadFvlnFailsTheTextOfItsList)
{
    TTLVParser parser;
    parser.Parse(Item(3, Item(1023, Hex("02"))));
    EXPECT_EQ(ErrorOf([&] { parser.Items().GetText2(true, QString()); }), U("Неверная длина FVLN"));
}

TEST(TLVParser, DeepNestingIsRefused)
{
    const auto nested = [](int levels) {
        QByteArray bytes = Item(1038, Hex("01000000"));
        for (int i = 0; i < levels; ++i)
            bytes = Item(3, bytes);
        return bytes;
    };
    TTLVParser parser;
    parser.Parse(nested(TTLVParser::MaxNestingDepth));
    EXPECT_NE(parser.Items().FindTag(1038), nullptr);
    EXPECT_EQ(parser.Items().GetBinData(), nested(TTLVParser::MaxNestingDepth));

    // Thousands of levels fit in 64 KB; each would be a level of recursion.
    EXPECT_EQ(ErrorOf([&] { parser.Parse(nested(TTLVParser::MaxNestingDepth + 1)); }),
              "TLV nesting too deep");
    EXPECT_EQ(ErrorOf([&] { parser.Parse(nested(10000)); }), "TLV nesting too deep");
}

TEST(TLVParser, TaxValueIsStoredNotRebuilt)
{
    TTLVParser parser;
    EXPECT_TRUE(parser.TaxValue().isEmpty());
    parser.SetTaxValue(QStringLiteral("18"));
    EXPECT_EQ(parser.TaxValue(), "18");
    EXPECT_EQ(parser.Tags().TaxValue(), "18");
    EXPECT_EQ(parser.Tags().FindTag(1102)->ShortDescription(), U("СУММА НДС 20%"));
}

TEST(ValueRenderers, Texts)
{
    EXPECT_EQ(ReasonCodeToStr(0), "0");
    EXPECT_EQ(ReasonCodeToStr(5), "1,3");
    EXPECT_EQ(ReasonCodeToStr(0x80000001u), "1,32");
    EXPECT_EQ(TaxSystemToStr(3), U("ОБЩ.+УД"));
    EXPECT_EQ(TaxSystemToStr(0), U("Нет"));
    EXPECT_EQ(TaxSystemToStr(0x3F), U("ОБЩ.+УД+УДМР+ЕНВД+ЕСН+ПСН"));
    EXPECT_EQ(TaxSystemToStr(0x40), QString());
    const std::pair<int, const char *> calcTypes[] = {
        {1, "Приход"}, {2, "Возврат прихода"}, {3, "Расход"}, {4, "Возврат расхода"}, {0, "Неизв. тип: 0"},
        {7, "Неизв. тип: 7"}};
    for (const auto &[value, text] : calcTypes)
        EXPECT_EQ(CalcTypeToStr(value), U(text)) << value;
    const std::pair<int, const char *> versions[] = {{1, "1.0"}, {2, "1.05"}, {3, "1.1"}, {4, "1.2"}, {5, "5"}, {0, "0"}};
    for (const auto &[value, text] : versions)
        EXPECT_EQ(FFDVerToStr(value), U(text)) << value;
    EXPECT_EQ(Trim2(QStringLiteral("\t a b \r\n")), "a b");
}

} // namespace

// Values share the parsed buffer; what the caller does with its bytes
// afterwards, or with a copied value, must not reach the tree.
TEST(TLVParserSharing, ValuesStayIndependentOfTheirSource)
{
    const QByteArray doc = Item(1038, Hex("05000000")) + Item(1021, Hex("88A2A0ADAEA2"));

    QByteArray input = doc;
    TTLVParser parser;
    parser.Parse(input);
    ASSERT_EQ(parser.Items().Count(), 2);
    input.fill('\xFF');
    input.clear();
    EXPECT_EQ(parser.Items().Items(0)->Data(), Hex("05000000"));

    QByteArray copy = parser.Items().Items(0)->Data();
    copy.append("XYZ");
    EXPECT_EQ(parser.Items().Items(1)->Data(), Hex("88A2A0ADAEA2"));
    EXPECT_EQ(parser.Items().Items(0)->Data(), Hex("05000000"));

    QByteArray raw(doc.constData(), doc.size());
    const QByteArray view = QByteArray::fromRawData(raw.constData(), raw.size());
    TTLVParser rawParser;
    rawParser.Parse(view);
    raw.fill('\0');
    EXPECT_EQ(rawParser.Items().Items(1)->Data(), Hex("88A2A0ADAEA2"));
}
