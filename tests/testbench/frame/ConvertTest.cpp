/*
 * Checks the conversions between text and numbers against tables of inputs and expected results,
 * and the typed length limit of a memo. The integer and float tests pair accepted texts with
 * refused ones, and a refusal must raise EConvertError with the whole input quoted in the message.
 * The float and currency tests change the process-wide default locale in their loops and set it to
 * the C locale at the end, so that later tests don't inherit Russian or English separators. The
 * memo test drives a real widget with key events and the clipboard.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untConvert.h"

namespace {

TEST(ConvertTest, StrToIntReadsWhatTheStandardConversionReads)
{
    struct Case
    {
        const char *text;
        int value;
    };
    // Hex is read as a 32-bit pattern, so $FFFFFFFF, with all bits set, gives -1. Leading spaces
    // are skipped.
    const Case good[] = {
        {"0", 0}, {"30", 30}, {"  25", 25}, {"+7", 7}, {"-12", -12}, {"2147483647", 2147483647},
        {"-2147483648", int(-2147483648LL)}, {"$1F", 31}, {"0x10", 16}, {"x0A", 10}, {"$FFFFFFFF", -1},
    };
    for (const Case &c : good)
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;

    // A trailing space is refused although a leading one is accepted. 2147483648 is one above the
    // largest int, and $100000000 needs 33 bits. The last text is a digit by Unicode but not an
    // ASCII one.
    const char *bad[] = {"", " ", "12x", "1.5", ".", "25 ", "2147483648", "-2147483649", "$", "$100000000", "--1", "٣"};
    for (const char *text : bad) {
        try {
            StrToInt(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
        }
    }
}

TEST(ConvertTest, StrToInt64ReadsSixtyFourBitsWithTheSameError)
{
    struct Case
    {
        const char *text;
        int64_t value;
    };
    // 0x100000000 is 2 to the power 32: it fits here, while StrToInt refuses the same value.
    const Case good[] = {
        {"4294967296", 4294967296LL}, {"-1", -1}, {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"$FFFFFFFFFFFFFFFF", -1}, {"0x100000000", 4294967296LL}, {" +5", 5},
    };
    for (const Case &c : good)
        EXPECT_EQ(StrToInt64(QString::fromUtf8(c.text)), c.value) << c.text;

    const char *bad[] = {"", "x", "9223372036854775808", "-9223372036854775809", "$10000000000000000", "1 "};
    for (const char *text : bad) {
        try {
            StrToInt64(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text)));
        }
    }
}

// The user's format: its decimal separator only, never a group separator.
TEST(ConvertTest, StrToFloatReadsTheUsersFormatWithoutGroups)
{
    struct Case
    {
        QLocale::Language language;
        const char *text;
        double value; // NAN: refused
    };
    // Unlike the integer conversions, this one accepts a trailing space (" 7 "). The no-break
    // space in the Russian "1 000" is a group separator and is refused.
    const Case cases[] = {
        {QLocale::English, "1.5", 1.5},     {QLocale::English, "-0.25", -0.25}, {QLocale::English, "2e3", 2000},
        {QLocale::English, " 7 ", 7},       {QLocale::English, "1,5", NAN},     {QLocale::English, "1,000.5", NAN},
        {QLocale::English, "", NAN},        {QLocale::English, "inf", NAN},     {QLocale::English, "1.2.3", NAN},
        {QLocale::Russian, "1,5", 1.5},     {QLocale::Russian, "1.5", NAN},     {QLocale::Russian, "1\u00a0000", NAN},
        {QLocale::Russian, "1,000.5", NAN}, {QLocale::Russian, "abc", NAN},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        // NAN is not equal even to itself, so the refusal marker has to be found with isnan and
        // not with ==.
        if (std::isnan(c.value)) {
            try {
                StrToFloat(text);
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
        } else {
            EXPECT_DOUBLE_EQ(StrToFloat(text), c.value);
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ConvertTest, CurrToStrDropsTrailingZerosAndGroups)
{
    struct Case
    {
        QLocale::Language language;
        // The raw value counts ten-thousandths: 12345000 is 1234.5, and -1 is -0.0001.
        int64_t raw;
        const char *text;
    };
    // INT64_MIN has no positive counterpart in 64 bits, so a formatter that simply negates
    // negative values would overflow on it.
    const Case cases[] = {
        {QLocale::Russian, 0, "0"},          {QLocale::Russian, 10000, "1"},
        {QLocale::Russian, 12345000, "1234,5"}, {QLocale::Russian, -1, "-0,0001"},
        {QLocale::English, 123456789, "12345.6789"}, {QLocale::English, -50000, "-5"},
        {QLocale::English, INT64_MIN, "-922337203685477.5808"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw)), QString::fromUtf8(c.text)) << c.raw;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace

// A memo's typed length: typing and pasting stop at the limit, a text set in
// code is never cut.
TEST(ControlHelpersTest, MemoLimitHoldsTypingAndPastingOnly)
{
    QPlainTextEdit memo;
    SetTypedMaxLength(&memo, 5);
    memo.show();
    memo.setPlainText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcdefgh"));

    memo.clear();
    QTest::keyClicks(&memo, QStringLiteral("1234567"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("12345"));
    // A line break counts towards the limit too, so Return changes nothing in a full memo.
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("12345"));

    // Two deletions leave "123", which is room for two characters: the paste of "xyz" is cut to
    // "xy", not refused as a whole.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    QTest::keySequence(&memo, QKeySequence::Paste);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("123xy"));

    // A selection makes room for what replaces it.
    memo.selectAll();
    QTest::keyClicks(&memo, QStringLiteral("q"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("q"));
}
