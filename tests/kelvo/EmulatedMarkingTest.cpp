/*
 * Checks how the driver recognises item codes, passes on the result of a marking check and encodes
 * tags as TLV. The recognition and check tests run tables of cases through one driver instance, so
 * properties persist from case to case. The check result is set on the register beforehand and
 * read back through the driver's properties.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatedMarkingTest : public KelvoEnvTest
{
};

TEST_F(EmulatedMarkingTest, SendRecognisesTheCodeByItsOwnRules)
{
    const QByteArray key88(88, 'k');
    const QByteArray key44(44, 'k');
    // Plain digits are told apart by length: 8, 13 and 14 are known, 12 is not. For codes with AI
    // 01 and 21, the part after the separator decides the subkind: an 88-character 92 field gives
    // 0, a 44-character one 3, a 93 field 1, and nothing 255. The literals are split after \x1D
    // because the escape would otherwise swallow the digits that follow.
    const struct
    {
        QByteArray code;
        bool hex;
        int kind, subKind;
    } cases[] = {
        {"46004399", false, 17672, 0},
        {"4600439931256", false, 17677, 0},
        {"04600439931256", false, 18702, 0},
        {"460043993125", false, 0, 0},
        {"0104600439931256215555555\x1D" "91ab\x1D" "92" + key88, false, 17485, 0},
        {"0104600439931256215555555\x1D" "91ab\x1D" "92" + key44, false, 17485, 3},
        {"0104600439931256215555555\x1D" "93ab12", false, 17485, 1},
        {"010460043993125621555", false, 17485, 255},
        {"0104600439931256105555", false, 0, 0}, // AI 10, not 21
        {"01046004399312X6215555", false, 0, 0},
        {"30 31 30 34 36 30 30 34 33 39 39 33 31 32 35 36 32 31 41", true, 17485, 255},
        {"34 36 30 30 34 33 39 39", true, 17672, 0},
    };
    TKelvo drv;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The hex cases follow the text ones on the same driver, so they also show that a newly
        // set BarcodeHex prevails over the BarCode left before.
        if (c.hex)
            drv.BarcodeHex = QString::fromLatin1(c.code);
        else
            drv.BarCode = QString::fromLatin1(c.code);
        ASSERT_EQ(drv.FNSendItemBarcode(), 0);
        EXPECT_EQ(drv.MarkingType, c.kind);
        EXPECT_EQ(drv.MarkingTypeEx, c.subKind);
    }
    drv.BarCode = QString();
    EXPECT_NE(drv.FNSendItemBarcode(), 0);
}

TEST_F(EmulatedMarkingTest, CheckAnswersWhatTheTestSet)
{
    Register()->SetMarkingCheckResult({-1, 2, 5, 32, 6, "0102"});
    TKelvo drv;
    drv.BarCode = QStringLiteral("4600439931256");
    const struct
    {
        int status;
        QString tlv;
        int code;
    } cases[] = {{0, "", 51}, {7, "", 51}, {2, "zz", 51}, {255, "", 0}, {4, "3C08010000", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        drv.ItemStatus = c.status;
        // TLVDataHex is both input and output: a successful check replaces it with the answer,
        // here 0102, so it is set anew for each case.
        drv.TLVDataHex = c.tlv;
        EXPECT_EQ(drv.FNCheckItemBarcode(), c.code);
    }
    EXPECT_EQ(drv.CheckItemLocalResult, -1);
    EXPECT_EQ(drv.CheckItemLocalError, 2);
    EXPECT_EQ(drv.MarkingType2, 5);
    EXPECT_EQ(drv.KMServerErrorCode, 32);
    EXPECT_EQ(drv.KMServerCheckingStatus, 6);
    EXPECT_EQ(QString(drv.TLVDataHex), "0102");
    EXPECT_EQ(Register()->LastCheckTlv(), QByteArray::fromHex("3C08010000"));

    // Declined, nothing waits any more; accepting then fails.
    EXPECT_EQ(drv.FNDeclineMarkingCode(), 0);
    EXPECT_EQ(drv.FNAcceptMakringCode(), 2);
    EXPECT_EQ(Register()->AcceptedMarkingCodes(), 0);
}

TEST_F(EmulatedMarkingTest, TagAsTlvOfTheTagOrTheStructure)
{
    TKelvo drv;
    drv.TagNumber = 1023;
    drv.TagType = 11;
    drv.TagValueFVLND = 0.125;
    ASSERT_EQ(drv.GetTagAsTLV(), 0);
    // Tag 1023 is FF03 and the length 0200, low byte first. The value 0.125 is stored as three
    // decimal places, 03, and then 125, 7D.
    EXPECT_EQ(QString(drv.TLVDataHex), "FF030200037D");

    drv.TagNumber = 1291;
    drv.TagType = 8;
    drv.TagID = 0;
    ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
    drv.TagNumber = 1293;
    drv.TagType = 3;
    drv.TagValueVLN = QStringLiteral("300");
    ASSERT_EQ(drv.FNAddTag(), 0);
    drv.TagNumber = 1291;
    drv.TagType = 8;
    ASSERT_EQ(drv.GetTagAsTLV(), 0);
    // The outer tag 1291 is 0B05 with length 6, which spans the whole inner TLV: 1293 as 0D05,
    // length 2, and 300 as 2C01.
    EXPECT_EQ(QString(drv.TLVDataHex), "0B0506000D0502002C01");

    drv.TagID = 999;
    EXPECT_NE(drv.GetTagAsTLV(), 0);
}

} // namespace
