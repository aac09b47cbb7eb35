/*
 * Checks TTLVParser, which turns tag-length-value bytes into a tree: Parse fills the list Items()
 * with TTLVTag nodes, and a structure node holds a list of its own. Names and types come from the
 * dictionary Tags(), text from GetText2 and bytes from GetBinData. The tests build documents with
 * Item, parse them and compare text or bytes; later ones edit the tree, copy it, change the
 * dictionary or parse again. Nodes are compared by address, since a node handed out must stay the
 * same object through later lookups and edits.
 */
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
    // Tag and length take two little-endian bytes each: tag 1038 = 0x040E with a value of four
    // bytes starts with 0E04 0400. A value must not exceed 65535 bytes, as Int2ValueTLV drops the
    // higher bytes of the length.
    return TFormatTLV::Int2ValueTLV(tag, 2) + TFormatTLV::Int2ValueTLV(value.size(), 2) + value;
}

struct LineCase
{
    const char *name;
    const char *bytes;
    const char *text;
};

// Takes the parameter through WithParamInterface, because CommaLocale already derives from Test
// and TestWithParam would bring in a second one.
class TagLine : public CommaLocale, public ::testing::WithParamInterface<LineCase>
{};

TEST_P(TagLine, RendersTheValue)
{
    EXPECT_EQ(ExportText(Hex(GetParam().bytes)), U(GetParam().text));
}

// Worked values: an amount of 39 30 is 0x3039 = 12345 and is shown as 123.45; reason bits 0 and 2
// of 05 are codes 1 and 3; a fiscal sign skips two bytes and reads 0A0B0C0D high byte first,
// 168496141. Two bytes left after a complete item make an item without a value, and a date of
// three bytes shows day zero, 30.12.1899.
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
    // The size of the dictionary a new parser comes with; a tag added to it or taken out changes
    // this number.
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
    // Data holds the four bytes present and DataLen the eight declared; this difference is what
    // the text reports as a wrong length. GetBinData writes the length present, 04.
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
    // The words НЕИЗВЕСТНЫЙ ТЕГ are put in when rendering; the node itself has no description.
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

    // A parse after a failed one starts from an empty tree, and a structure of length 0 is valid.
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
    // Goes last, because the eight bytes it declares would otherwise take in the items after it.
    // The outer lengths are counted from the bytes present and stay right.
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
    // The given indent stands before the blanks of the level, two for each, and section keeps the
    // first three lines.
    EXPECT_EQ(parser.Items().GetText2(false, QStringLiteral(">")).section(QStringLiteral("\r\n"), 0, 2),
              U(">АВТ.РЕЖИМ, ФФД 1.1:\r\n>  Кассовый чек:\r\n>    ПРИЗН. РАСЧЕТА:1 (Приход)"));
}

TEST_F(NestedRendering, ParserTextIndentsByOneBlank)
{
    TTLVParser parser;
    // ParseTLV indents by one blank a level, where GetText2 uses two, and leaves out the tag
    // numbers until SetShowTagNumbers turns them on.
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
    // FindTag goes down through the levels: 1073 lies under 65011, 3, 1059 and 1223.
    EXPECT_EQ(parser.Items().FindTag(1073)->Data(), "+7900");
    EXPECT_TRUE(parser.Items().TagExists(0x7777));

    // A cut value is written with the length it has.
    parser.Parse(Hex("0E04 0800 0500"));
    EXPECT_EQ(parser.Items().GetBinData(), Hex("0E04 0200 0500"));
}

TEST(TLVParser, BadFvlnFailsTheTextOfItsList)
{
    TTLVParser parser;
    // Parse does not decode this value, so a decimals byte without a number gets in. Rendering
    // decodes it and throws, and the caller gets no text for the list at all.
    parser.Parse(Item(3, Item(1023, Hex("02"))));
    EXPECT_EQ(ErrorOf([&] { parser.Items().GetText2(true, QString()); }), U("Неверная длина FVLN"));
}

TEST(TLVParser, DeepNestingIsRefused)
{
    // Wraps one item in the given number of receipts, four bytes each: 10000 levels are 40008
    // bytes, still within the 65535 of the length field.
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
    // The names in the dictionary do not follow the tax value: 20% stays after 18 is set.
    EXPECT_EQ(parser.Tags().FindTag(1102)->ShortDescription(), U("СУММА НДС 20%"));
}

TEST(ValueRenderers, Texts)
{
    EXPECT_EQ(ReasonCodeToStr(0), "0");
    // Bit n stands for code n + 1, so 5 (bits 0 and 2) gives 1,3 and the top bit gives 32. With no
    // bit set the text is 0, not empty.
    EXPECT_EQ(ReasonCodeToStr(5), "1,3");
    EXPECT_EQ(ReasonCodeToStr(0x80000001u), "1,32");
    EXPECT_EQ(TaxSystemToStr(3), U("ОБЩ.+УД"));
    EXPECT_EQ(TaxSystemToStr(0), U("Нет"));
    EXPECT_EQ(TaxSystemToStr(0x3F), U("ОБЩ.+УД+УДМР+ЕНВД+ЕСН+ПСН"));
    // 0x3F covers the six known systems. A bit outside them adds nothing, and the word for no
    // system is kept for the value 0.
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
    // fill on a shared QByteArray makes its own copy first, so the bytes the parser shares are not
    // touched.
    input.fill('\xFF');
    input.clear();
    EXPECT_EQ(parser.Items().Items(0)->Data(), Hex("05000000"));

    QByteArray copy = parser.Items().Items(0)->Data();
    // The value lies in the middle of the parsed buffer, right before the tag of the next item; an
    // append in place would run into that item.
    copy.append("XYZ");
    EXPECT_EQ(parser.Items().Items(1)->Data(), Hex("88A2A0ADAEA2"));
    EXPECT_EQ(parser.Items().Items(0)->Data(), Hex("05000000"));

    QByteArray raw(doc.constData(), doc.size());
    // fromRawData neither owns the bytes nor keeps them alive, so sharing gives no protection: the
    // parser must have its own copy before raw is overwritten.
    const QByteArray view = QByteArray::fromRawData(raw.constData(), raw.size());
    TTLVParser rawParser;
    rawParser.Parse(view);
    raw.fill('\0');
    EXPECT_EQ(rawParser.Items().Items(1)->Data(), Hex("88A2A0ADAEA2"));
}

namespace {

// The tree of NestedDocument(false): a container, a receipt, an item with an
// agent's data inside it.
class ParsedTree : public CommaLocale
{
protected:
    void SetUp() override
    {
        // This override hides the SetUp of the base, which must run or the comma locale would not
        // be set and TearDown would restore a locale that was not saved.
        CommaLocale::SetUp();
        parser.Parse(NestedDocument(false));
    }

    TTLVParser parser;
};

TEST_F(ParsedTree, NodeObjectsAreStableAndKnowTheirLists)
{
    TTLVTag *container = parser.Items().Items(0);
    EXPECT_EQ(parser.Items().Items(0), container);
    EXPECT_EQ(parser.Items().FindTag(65011), container);

    // Found first, then reached from the top: the same objects, linked both ways.
    TTLVTag *phone = parser.Items().FindTag(1073);
    ASSERT_NE(phone, nullptr);
    TTLVTag *agent = parser.Items().FindTag(1223);
    TTLVTag *position = parser.Items().FindTag(1059);
    EXPECT_EQ(phone->Owner(), &agent->Items());
    EXPECT_EQ(agent->Owner(), &position->Items());
    TTLVTag *receipt = container->Items().Items(0);
    EXPECT_EQ(position->Owner(), &receipt->Items());
    EXPECT_EQ(receipt->Items().Items(1), position);
    EXPECT_EQ(position->Items().Items(3), agent);
    EXPECT_EQ(agent->Items().Items(0), phone);

    EXPECT_EQ(receipt->Items().Count(), 3);
    EXPECT_EQ(position->TagType(), ttSTLV);
    EXPECT_EQ(position->DataLen(), position->Data().size());
    EXPECT_EQ(phone->Data(), "+7900");
    EXPECT_EQ(phone->GetText2(true), U("1073,ТЛФ. ПЛ. АГЕНТА:+7900"));
    EXPECT_EQ(agent->GetBinData(), Item(1223, Item(1073, "+7900") + Item(0x7777, Hex("AA"))));
    EXPECT_EQ(agent->Items().Items(1)->TagType(), ttUnknown);
    EXPECT_EQ(agent->Items().Items(1)->TagID(), 0x7777);
}

struct EditCase
{
    const char *name;
    // Runs after the test has taken its pointers. A new case must leave 65011, 1059, 1079 and 1223
    // in place and the price unchanged, since the test looks at them again afterwards.
    std::function<void(TTLVParser &)> edit;
    QByteArray bytes; // of the tree after the edit
};

class ParsedTreeEdit : public ParsedTree, public ::testing::WithParamInterface<EditCase>
{};

// An edit turns the tree into owned nodes: the objects handed out before
// stay valid and every later walk sees the edit.
TEST_P(ParsedTreeEdit, KeepsTheNodesHandedOut)
{
    TTLVTag *container = parser.Items().Items(0);
    TTLVTag *position = parser.Items().FindTag(1059);
    TTLVTag *price = parser.Items().FindTag(1079);
    TTLVTags *agentItems = &parser.Items().FindTag(1223)->Items();

    GetParam().edit(parser);

    EXPECT_EQ(parser.Items().GetBinData(), GetParam().bytes);
    EXPECT_EQ(parser.Items().Items(0), container);
    EXPECT_EQ(parser.Items().FindTag(1059), position);
    EXPECT_EQ(price->Owner(), &position->Items());
    EXPECT_EQ(price->Data(), Hex("E803"));
    EXPECT_EQ(&parser.Items().FindTag(1223)->Items(), agentItems);
}

// Builds NestedDocument(false) with three parts replaceable: with Bread, Agent and E803 the bytes
// are the same. A change to one document needs the same change in the other.
QByteArray EditedDocument(const QByteArray &name, const QByteArray &agent, const QByteArray &total)
{
    const QByteArray position = Item(1059, Item(1030, name) + Item(1079, Hex("E803")) + Item(1023, Hex("00 01"))
                                               + Item(1223, agent));
    return Item(65011, Item(3, Item(1054, Hex("01")) + position + Item(1020, total)));
}

const QByteArray Bread = TFormatTLV::ASCII2ValueTLV(U("Хлеб"));
const QByteArray Agent = Item(1073, "+7900") + Item(0x7777, Hex("AA"));

// SetAsInteger writes six bytes, though the old value had two. A deleted node leaves its list by
// itself, and a moved one goes to the end of its new list. An assigned one takes over tag and
// value but keeps its position. The lengths of the structures around the edit are counted anew.
INSTANTIATE_TEST_SUITE_P(
    Edits, ParsedTreeEdit,
    ::testing::Values(
        EditCase{"SetData", [](TTLVParser &p) { p.Items().FindTag(1020)->SetData(Hex("0A")); },
                 EditedDocument(Bread, Agent, Hex("0A"))},
        EditCase{"SetAsInteger", [](TTLVParser &p) { p.Items().FindTag(1020)->SetAsInteger(0x0102); },
                 EditedDocument(Bread, Agent, Hex("0201 0000 0000"))},
        EditCase{"SameDataLen", [](TTLVParser &p) { p.Items().FindTag(1020)->SetDataLen(2); },
                 NestedDocument(false)},
        EditCase{"Delete", [](TTLVParser &p) { delete p.Items().FindTag(0x7777); },
                 EditedDocument(Bread, Item(1073, "+7900"), Hex("E803"))},
        EditCase{"AddUnderAStructure",
                 [](TTLVParser &p) {
                     TTLVTags &agent = p.Items().FindTag(1223)->Items();
                     TTagInfo info;
                     info.TagID = 1005;
                     info.TagType = ttString;
                     // Joins the list through its constructor. It comes third, after the phone and
                     // the unknown tag, hence index 2 below.
                     new TTLVTag(&agent, info);
                     agent.Items(2)->SetData("x");
                 },
                 EditedDocument(Bread, Agent + Item(1005, "x"), Hex("E803"))},
        EditCase{"MoveWithinTheTree",
                 [](TTLVParser &p) { p.Items().FindTag(1030)->SetOwner(&p.Items().FindTag(1223)->Items()); },
                 Item(65011, Item(3, Item(1054, Hex("01"))
                                         + Item(1059, Item(1079, Hex("E803")) + Item(1023, Hex("00 01"))
                                                          + Item(1223, Agent + Item(1030, Bread)))
                                         + Item(1020, Hex("E803"))))},
        EditCase{"AssignANode",
                 [](TTLVParser &p) { p.Items().FindTag(1030)->Assign(*p.Items().FindTag(1054)); },
                 Item(65011, Item(3, Item(1054, Hex("01"))
                                         + Item(1059, Item(1054, Hex("01")) + Item(1079, Hex("E803"))
                                                          + Item(1023, Hex("00 01")) + Item(1223, Agent))
                                         + Item(1020, Hex("E803"))))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ParsedTree, ClearingAStructureLeavesTheRest)
{
    TTLVTag *position = parser.Items().FindTag(1059);
    // The structure itself stays in the receipt with length 0, and the lengths around it shrink.
    position->Items().Clear();
    EXPECT_EQ(position->Items().Count(), 0);
    EXPECT_EQ(parser.Items().GetBinData(),
              Item(65011, Item(3, Item(1054, Hex("01")) + Item(1059, QByteArray()) + Item(1020, Hex("E803")))));
}

TEST_F(ParsedTree, CopiesAreIndependentOfTheParser)
{
    TTLVTags copy;
    copy.Assign(parser.Items());
    // This copy has no owner and brings its whole subtree along.
    TTLVTag node(nullptr, *parser.Items().FindTag(1059));
    // Replaces the source tree, so a copy that still leaned on it would show other bytes.
    parser.Parse(Hex("0E04 0400 05000000"));
    EXPECT_EQ(copy.GetBinData(), NestedDocument(false));
    EXPECT_EQ(node.GetBinData(), Item(1059, Item(1030, Bread) + Item(1079, Hex("E803")) + Item(1023, Hex("00 01"))
                                                + Item(1223, Agent)));
    EXPECT_EQ(copy.FindTag(1073)->Owner(), &copy.FindTag(1223)->Items());
}

TEST(TLVParserDictionary, TreesKeepTheEntriesTheyWereParsedWith)
{
    TTLVParser parser;
    const QByteArray shift = Hex("0E04 0400 05000000");
    parser.Parse(shift);
    TTLVTag *node = parser.Items().Items(0);

    // A changed dictionary is used from the next parse on.
    parser.Tags().Clear();
    parser.Tags().AddTag(1038, U("смена"), U("СМ"), ttUInt32, 4, false);
    // The old tree still shows СМЕНА although that entry is gone: the names are not looked up in
    // the dictionary at rendering time.
    EXPECT_EQ(parser.Items().GetText2(true, QString()), U("1038,СМЕНА:5\r\n"));
    EXPECT_EQ(node->ShortDescription(), U("СМЕНА"));

    parser.Parse(shift + Hex("1E04 0100 01"));
    EXPECT_EQ(parser.Items().GetText2(true, QString()), U("1038,СМ:5\r\n1054,НЕИЗВЕСТНЫЙ ТЕГ\r\n"));

    // A structure of the dictionary: its entries come before its own.
    TTLVTag *structure = parser.Tags().AddTag(3, QString(), U("ДОК"), ttSTLV, 0, false);
    TTagInfo inner = structure->Info();
    inner.ShortDescription = U("ВНУТРИ");
    // Puts a second entry for tag 3 inside the first. The search looks into a structure before it
    // compares the structure itself, so this entry is found, and neither the outer one nor the one
    // added after it is used.
    new TTLVTag(&structure->Items(), inner);
    parser.Tags().AddTag(3, QString(), U("НЕ ТОТ"), ttSTLV, 0, false);
    parser.Parse(Item(3, shift));
    EXPECT_EQ(parser.Items().GetText2(true, QString()), U("3,ВНУТРИ:\r\n  1038,СМ:5\r\n"));
}

TEST(TLVParserStore, PartOfAStructureReadBeforeAnErrorStays)
{
    TTLVParser parser;
    // The error arises two levels down. The outer receipt keeps the shift it had read and the
    // inner receipt, which has no content.
    EXPECT_EQ(ErrorOf([&] { parser.Parse(Item(3, Hex("0E04 0400 05000000 0300 0200 0102"))); }),
              "TLV length error");
    EXPECT_EQ(parser.Items().GetText2(true, QString()),
              U("3,Кассовый чек:\r\n  1038,СМЕНА:5\r\n  3,Кассовый чек:\r\n"));
}

TEST(TLVParserStore, ParsesIntoAListThatHoldsNodes)
{
    TTLVParser parser;
    TTLVTags list;
    list.AddTag(1054, QString(), QString(), ttByte, 1, false)->SetData(Hex("02"));
    // ParseTags appends to the list and clears nothing: the 1054 put in by hand stays first.
    parser.ParseTags(Item(1038, Hex("05000000")), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Owner(), &list);
    EXPECT_EQ(list.GetBinData(), Item(1054, Hex("02")) + Item(1038, Hex("05000000")));

    TTLVTag *structure = list.AddTag(3, QString(), QString(), ttSTLV, 0, false);
    // Parsing into the list of a node changes what the list above it writes: the length of 3 grows
    // from 0 to the eight bytes of the new item.
    parser.ParseTags(Item(1038, Hex("06000000")), structure->Items());
    EXPECT_EQ(structure->Items().Items(0)->Owner(), &structure->Items());
    EXPECT_EQ(list.GetBinData(), Item(1054, Hex("02")) + Item(1038, Hex("05000000")) + Item(3, Item(1038, Hex("06000000"))));
}

// A parser writes each tree into the array of the one before when it fits.
TEST(TLVParserStore, TreesOfEverySizeInTurn)
{
    const auto document = [](int receipts) {
        QByteArray bytes;
        for (int i = 0; i < receipts; ++i)
            bytes += Item(3, Item(1038, TFormatTLV::Int2ValueTLV(i, 4)));
        return bytes;
    };
    TTLVParser parser;
    // The counts shrink, reach zero, grow within the largest so far (40 after 50) and beyond it
    // (100), so both a reused and a larger array are covered. Leftovers of a bigger tree would
    // show in the count or the bytes.
    for (const int receipts : {50, 1, 0, 40, 100, 30, 100}) {
        const QByteArray bytes = document(receipts);
        parser.Parse(bytes);
        EXPECT_EQ(parser.Items().Count(), receipts);
        EXPECT_EQ(parser.Items().GetBinData(), bytes);
        if (receipts > 0) {
            EXPECT_EQ(parser.Items().Items(receipts - 1)->Items().Items(0)->AsInteger(), receipts - 1);
        }
    }
}

} // namespace

TEST(TLVParserStore, ParsesTheValueOfANodeOfItsOwnTree)
{
    TTLVParser parser;
    parser.Parse(Item(65011, Item(3, Item(1038, Hex("05000000")))));
    // The argument belongs to the tree that Parse is about to replace, so its bytes must be kept
    // until they have been read.
    parser.Parse(parser.Items().FindTag(3)->Data());
    ASSERT_EQ(parser.Items().Count(), 1);
    EXPECT_EQ(parser.Items().Items(0)->AsInteger(), 5);

    // Owned nodes as well.
    parser.Items().Items(0)->SetData(Item(1038, Hex("06000000")));
    parser.Parse(parser.Items().Items(0)->Data());
    EXPECT_EQ(parser.Items().Items(0)->AsInteger(), 6);
}
