#include <gtest/gtest.h>

#include "FiscalDataTestUtils.h"
#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVTags.h"

using namespace fiscaltest;

namespace {

TTagInfo Info(int tag, quint32 type = ttByte, int len = 1)
{
    TTagInfo info;
    info.TagID = tag;
    info.TagType = type;
    info.TagLen = len;
    return info;
}

TEST(TagDictionary, HasAllRowsAfterEveryBuild)
{
    TTLVTags tags;
    tags.CreateTags();
    EXPECT_EQ(tags.Count(), 269);
    tags.CreateTags();
    ASSERT_EQ(tags.Count(), 269);
    EXPECT_EQ(tags.Items(0)->TagID(), 1000);
    EXPECT_EQ(tags.Items(166)->TagID(), 1163);
    EXPECT_EQ(tags.Items(268)->TagID(), 106);
}

struct EntryCase
{
    int tag;
    quint32 type;
    int len;
    bool fixed;
    const char *shortDescription;
    const char *description;
};

class TagDictionaryEntry : public ::testing::TestWithParam<EntryCase>
{};

TEST_P(TagDictionaryEntry, IsFoundWithItsTexts)
{
    const EntryCase &c = GetParam();
    TTLVTags tags;
    tags.CreateTags();
    const TTLVTag *tag = tags.FindTag(c.tag);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->TagID(), c.tag);
    EXPECT_EQ(tag->TagType(), c.type);
    EXPECT_EQ(tag->TagLen(), c.len);
    EXPECT_EQ(tag->FixedLength(), c.fixed);
    EXPECT_EQ(tag->ShortDescription(), U(c.shortDescription));
    EXPECT_EQ(tag->Description(), U(c.description));
    EXPECT_TRUE(tag->Data().isEmpty());
    EXPECT_EQ(tag->DataLen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dictionary, TagDictionaryEntry,
    ::testing::Values(
        // 1034 is listed twice: the first row wins.
        EntryCase{1034, ttFVLN, 8, false, "НАЦЕНКА(СТАВКА)", "наценка (ставка)"},
        EntryCase{1163, ttSTLV, 64, false, "КТ", "код товара"},
        EntryCase{1162, ttByteArray, 32, false, "КТ", "код товара"},
        EntryCase{1102, ttVLN, 6, false, "СУММА НДС 20%", "сумма НДС чека по ставке 20%"},
        EntryCase{1139, ttVLN, 8, false, "СУММА НДС 20%", "сумма НДС по ставке 20%"},
        EntryCase{1151, ttVLN, 8, false, "СУММА КОРРЕКЦИЙ НДС 20%", "сумма коррекций НДС по ставке 20%"},
        EntryCase{1106, ttVLN, 6, false, "СУММА НДС 20/120", "сумма НДС чека по расч. ставке 20/120"},
        EntryCase{1141, ttVLN, 8, false, "СУМ. НДС РАСЧ. ", "сумма НДС по расч. ставке "},
        EntryCase{1018, ttString, 12, true, "ИНН", "ИНН пользователя"},
        EntryCase{1022, ttByte, 1, false, "КОД ОТВЕРА ОФД", "код ответа ОФД"},
        EntryCase{1125, ttByte, 1, false, "ПРИЗНАК РАСЧЕТА В \"ИНТЕРНЕТ\"", "признак расчета в \"Интернет\""},
        // Latin O and P among Cyrillic letters, and a trailing tab.
        EntryCase{1274, ttString, 32, false, "ДОП. РЕКВ. OP", "дополнительный реквизит ОР"},
        EntryCase{1280, ttString, 32, false, "ДОП. РЕКВ. ОТР\t", "дополнительный реквизит ОТР"},
        EntryCase{1215, ttVLN, 6, false, "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)",
                  "сумма по чеку (БСО) предоплатой (зачетом аванса))"},
        EntryCase{2115, ttString, 4, true, "КОНТРОЛЬНЫЙ КОД КМ", "контрольный код КМ"},
        EntryCase{65011, ttSTLV, 0, false, "АВТ.РЕЖИМ, ФФД 1.1",
                  "Фискальные данные фискального документа, сформированного в автономном режиме и имеющего "
                  "формат фискальных данных версии 1.1"},
        EntryCase{3, ttSTLV, 0, false, "Кассовый чек", "Кассовый чек"},
        EntryCase{106, ttSTLV, 0, false, "Отчет о закрытии фискального накопителя",
                  "Отчет о закрытии фискального накопителя"}),
    [](const auto &info) { return "Tag" + std::to_string(info.param.tag); });

TEST(TagDictionary, UnknownNumberIsNotFound)
{
    TTLVTags tags;
    tags.CreateTags();
    EXPECT_EQ(tags.FindTag(9999), nullptr);
    EXPECT_FALSE(tags.TagExists(9999));
    EXPECT_TRUE(tags.TagExists(1034));
}

TEST(TagDictionary, ShortLabelDifferencesOfTheTwo1034Rows)
{
    TTLVTags tags;
    tags.CreateTags();
    int rows = 0;
    for (int i = 0; i < tags.Count(); ++i)
        rows += tags.Items(i)->TagID() == 1034;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(tags.Items(76)->ShortDescription(), U("НАЦЕНКА(СУММА)"));
}

TEST(TagList, FindTagSearchesAStructureBeforeItselfAndLaterSiblings)
{
    TTLVTags list;
    auto *doc = new TTLVTag(&list, Info(3, ttSTLV, 0));
    auto *nested = new TTLVTag(&doc->Items(), Info(1012, ttUnixTime, 4));
    auto *plain = new TTLVTag(&list, Info(1012, ttUnixTime, 4));
    EXPECT_EQ(list.FindTag(1012), nested);
    EXPECT_EQ(list.FindTag(3), doc);
    delete nested;
    EXPECT_EQ(list.FindTag(1012), plain);
    EXPECT_TRUE(list.TagExists(1012));
}

TEST(TagList, LookupFollowsChangesOfALongList)
{
    // Long enough for the list to keep a lookup index.
    TTLVTags list;
    for (int i = 0; i < 40; ++i)
        list.AddTag(2000 + i, QString(), QString(), i == 5 ? ttSTLV : ttByte, 1, false);
    auto *first = list.AddTag(7000, QString(), QString(), ttByte, 1, false);
    auto *second = list.AddTag(7000, QString(), QString(), ttByte, 2, false);
    EXPECT_EQ(list.FindTag(7000), first);
    delete first;
    EXPECT_EQ(list.FindTag(7000), second);
    // A child of the structure at 2005 now comes first.
    auto *child = new TTLVTag(&list.Items(5)->Items(), Info(7000));
    EXPECT_EQ(list.FindTag(7000), child);
    child->SetOwner(nullptr);
    EXPECT_EQ(list.FindTag(7000), second);
    delete child;
    second->SetOwner(nullptr);
    EXPECT_EQ(list.FindTag(7000), nullptr);
    delete second;
}

TEST(TagList, OwnershipRules)
{
    TTLVTags a;
    TTLVTags b;
    auto *one = new TTLVTag(&a, Info(1));
    auto *two = new TTLVTag(&a, Info(2));
    new TTLVTag(&two->Items(), Info(3));
    ASSERT_EQ(a.Count(), 2);

    one->SetOwner(&a); // same owner: nothing moves
    EXPECT_EQ(a.Items(0), one);
    one->SetOwner(&b);
    EXPECT_EQ(a.Count(), 1);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.Items(0), one);
    EXPECT_EQ(one->Owner(), &b);

    delete two; // with its subtree
    EXPECT_EQ(a.Count(), 0);
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
}

TEST(TagList, AssignMakesADeepCopy)
{
    TTLVTags source;
    auto *doc = new TTLVTag(&source, Info(3, ttSTLV, 0));
    auto *child = new TTLVTag(&doc->Items(), Info(1038, ttUInt32, 4));
    child->SetData(Hex("05000000"));
    child->SetDataLen(4);

    TTLVTags copy;
    copy.AddTag(1, QString(), QString(), ttByte, 1, false);
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 1);
    ASSERT_EQ(copy.Items(0)->Items().Count(), 1);
    TTLVTag *copiedChild = copy.Items(0)->Items().Items(0);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->Data(), child->Data());
    EXPECT_EQ(copiedChild->DataLen(), 4);
    EXPECT_EQ(copiedChild->Owner(), &copy.Items(0)->Items());
    delete child;
    EXPECT_EQ(copy.Items(0)->Items().Count(), 1);
    EXPECT_EQ(copy.GetBinData(), Hex("03000800" "0E040400" "05000000"));
}

TEST(TagList, AssigningANodeFromItsOwnDescendantIsSafe)
{
    TTLVTags list;
    auto *doc = new TTLVTag(&list, Info(3, ttSTLV, 0));
    auto *inner = new TTLVTag(&doc->Items(), Info(1059, ttSTLV, 0));
    auto *leaf = new TTLVTag(&inner->Items(), Info(1030, ttString, 128));
    leaf->SetData("abc");
    doc->Assign(*inner);
    EXPECT_EQ(doc->TagID(), 1059);
    ASSERT_EQ(doc->Items().Count(), 1);
    EXPECT_EQ(doc->Items().Items(0)->Data(), "abc");
}

TEST(TagNode, AsIntegerNeedsALengthOfOneToEight)
{
    TTLVTags list;
    auto *shift = new TTLVTag(&list, Info(1038, ttUInt32, 4));
    shift->SetAsInteger(0x01020304);
    EXPECT_EQ(shift->Data(), Hex("04030201"));
    EXPECT_EQ(shift->AsInteger(), 0x01020304);

    auto *unbounded = new TTLVTag(&list, Info(1000, ttString, 0));
    unbounded->SetData("keep");
    EXPECT_EQ(ErrorOf([&] { unbounded->SetAsInteger(1); }), "Invalid data length");
    EXPECT_EQ(unbounded->Data(), "keep");
    auto *wide = new TTLVTag(&list, Info(1005, ttString, 256));
    EXPECT_EQ(ErrorOf([&] { wide->SetAsInteger(1); }), "Invalid data length");
}

TEST(TagNode, BinaryFormWritesThePresentLength)
{
    TTLVTags list;
    auto *doc = new TTLVTag(&list, Info(3, ttSTLV, 0));
    doc->SetData("ignored: a structure is written from its children");
    auto *shift = new TTLVTag(&doc->Items(), Info(1038, ttUInt32, 4));
    shift->SetData(Hex("05000000"));
    shift->SetDataLen(8);
    EXPECT_EQ(list.GetBinData(), Hex("03000800" "0E040400" "05000000"));
}

TEST(TagNode, ValueLongerThanTheLengthFieldIsRefused)
{
    TTLVTags list;
    auto *fits = new TTLVTag(&list, Info(1000, ttString, 0));
    fits->SetData(QByteArray(0xFFFF, 'a'));
    EXPECT_EQ(fits->GetBinData().size(), 4 + 0xFFFF);

    fits->SetData(QByteArray(0x10000, 'a'));
    EXPECT_EQ(ErrorOf([&] { fits->GetBinData(); }), "TLV data too long: tag 1000, 65536 bytes");

    // A structure whose children together overflow it.
    TTLVTags tree;
    auto *doc = new TTLVTag(&tree, Info(3, ttSTLV, 0));
    for (int i = 0; i < 2; ++i)
        new TTLVTag(&doc->Items(), Info(1000, ttString, 0));
    doc->Items().Items(0)->SetData(QByteArray(40000, 'x'));
    doc->Items().Items(1)->SetData(QByteArray(40000, 'y'));
    EXPECT_EQ(ErrorOf([&] { tree.GetBinData(); }), "TLV data too long: tag 3, 80008 bytes");
}

} // namespace
