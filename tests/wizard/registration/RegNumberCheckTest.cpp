/*
 * Checks the checksum, the control digits of taxpayer numbers, and the building and checking of
 * registration numbers. CalcRNM makes a number from its parts, and CheckRNM is then tried with
 * that result, with altered parts and with wrong lengths.
 */
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "wizard/registration/RegNumberCheck.h"

TEST(RegNumberCheck, CrcOfTheCheckString)
{
    // The well-known check value for this polynomial and start value.
    EXPECT_EQ(CRCCITT16(QStringLiteral("123456789"), 0x1021, 0xFFFF), 0x29B1);
}

TEST(RegNumberCheck, TaxpayerNumbers)
{
    struct Case
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"7707083893", true},     // organisation
        {"7707083894", false},    // wrong control digit
        {"500100732259", true},   // individual
        {"500100732202", false},  // 12th digit fits, 11th does not
        {"500100732269", false},
        {"", false},
        {"77070838931", false},   // 11 digits
        {"abc", false},           // other lengths are not converted at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckINN(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(RegNumberCheck, NonDigitIsAConversionError)
{
    try {
        // Ten characters pass the length test, so the conversion is reached and raises on 'x';
        // "abc" above just gives false.
        CheckINN(QStringLiteral("77070x3893"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("'x'"))) << e.Message().toStdString();
    }
}

TEST(RegNumberCheck, RegistrationNumber)
{
    EXPECT_EQ(PadLeftZeros(QStringLiteral("12"), 5), QStringLiteral("00012"));
    EXPECT_EQ(PadLeftZeros(QStringLiteral("123456"), 5), QStringLiteral("123456"));

    // Ten digits of padded number, then a six-digit code: 0000000001 and 010091.
    const QString rnm = CalcRNM(QStringLiteral("1"), QStringLiteral("7707083893"), QStringLiteral("0012345678"));
    EXPECT_EQ(rnm, QStringLiteral("0000000001010091"));
    EXPECT_EQ(CalcRNM(QStringLiteral("123"), QStringLiteral("500100732259"), QStringLiteral("99")),
              QStringLiteral("0000000123039866"));
    // The first digit of the code, kept as a leading zero.
    EXPECT_EQ(rnm.at(10), QLatin1Char('0'));

    EXPECT_TRUE(CheckRNM(rnm, QStringLiteral("7707083893"), QStringLiteral("0012345678")));
    // Leading zeros of the parts do not change the code.
    EXPECT_TRUE(CheckRNM(rnm, QStringLiteral("007707083893"), QStringLiteral("12345678")));
    EXPECT_FALSE(CheckRNM(rnm, QStringLiteral("7707083894"), QStringLiteral("0012345678")));
    // A number without its leading zeros is refused, not padded.
    EXPECT_FALSE(CheckRNM(QStringLiteral("1010091"), QStringLiteral("7707083893"), QStringLiteral("0012345678")));
    EXPECT_FALSE(CheckRNM(rnm + QLatin1Char('0'), QStringLiteral("7707083893"), QStringLiteral("0012345678")));
    EXPECT_FALSE(CheckRNM(QString(), QString(), QString()));
}
