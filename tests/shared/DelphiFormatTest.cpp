/*
 * Checks Format, which fills Delphi-style percent forms from a list of variants. One table pairs
 * forms and arguments with the exact text, another lists combinations that must throw, and a third
 * test shows where the decimal separator comes from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Exceptions.h"
#include "shared/DelphiFormat.h"

namespace {

struct FormatCase
{
    const char *fmt;
    QVariantList args;
    const char *expected;
};

} // namespace

// The argument's own type matters: -1 gives eight F digits as an int and sixteen as a qint64.
// Precision means minimum digits for %d, the sign not counted (-5 gives -005), but maximum length
// for %s. After an explicit index, counting goes on from there, so the last form of "%1:s %0:s %s"
// takes argument 1 again.
TEST(DelphiFormat, Forms)
{
    const QLocale c = QLocale::c();
    const FormatCase cases[] = {
        {"(%d) %s", {-3, QStringLiteral("Нет связи")}, "(-3) Нет связи"},
        {"%d.%d.%d.%d", {4, 13, 0, 594}, "4.13.0.594"},
        {"%.2d:%.2d", {5, 30}, "05:30"},
        {"%.3d", {-5}, "-005"},
        {"%.2d", {123}, "123"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%*d", {4, 7}, "   7"},
        {"%x %X %.4x", {255, 255, 10}, "FF FF 000A"},
        {"%lx", {0xAB}, "ab"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%d", {qint64(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        {"%d", {quint64(18446744073709551615ULL)}, "18446744073709551615"},
        {"%.2f", {2.345}, "2.35"},
        {"%.2f", {-2.345}, "-2.35"},
        {"%.2f", {1.005}, "1.01"},
        {"%f", {3}, "3.00"},
        {"%.0f", {0.5}, "1"},
        {"%.3f", {-0.0001}, "0.000"},
        {"%.2f", {999.999}, "1000.00"},
        {"%.1f", {1e20}, "100000000000000000000.0"},
        {"%.4f", {0.00012345}, "0.0001"},
        {"%8.2f|", {3.14159}, "    3.14|"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%s|%-6s|%6s|%.2s", {QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("abc")},
         "ab|ab    |    ab|ab"},
        {"%s", {QByteArray("\xCF\xF0\xE8")}, "При"},
        {"%s", {QChar(0x0416)}, "Ж"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%d", {1, 2}, "1"},
        {"no forms", {}, "no forms"},
    };
    for (const FormatCase &fc : cases) {
        SCOPED_TRACE(fc.fmt);
        EXPECT_EQ(Format(QString::fromUtf8(fc.fmt), fc.args, c), QString::fromUtf8(fc.expected));
    }
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {std::nan("")}, c), QStringLiteral("NAN"));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {-INFINITY}, c), QStringLiteral("-INF"));
}

TEST(DelphiFormat, FloatsTakeTheDefaultLocaleUnlessGivenOne)
{
    // Holds the current default, which is process-wide and must be restored for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {1.5}), QStringLiteral("1,50"));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {1.5}, QLocale::c()), QStringLiteral("1.50"));
    QLocale::setDefault(saved);
}

// Nothing is converted between kinds: %d refuses the text "1" and the number 1.5, and %s refuses a
// number, although %f accepted the integer 3 above. The l prefix is no free pass either: %lx is a
// form, %ld is not.
TEST(DelphiFormat, BadArgumentsThrow)
{
    const struct
    {
        const char *fmt;
        QVariantList args;
    } cases[] = {
        {"%d", {}},
        {"%d", {QStringLiteral("1")}},
        {"%d", {1.5}},
        {"%s", {1}},
        {"%f", {QStringLiteral("x")}},
        {"%q", {1}},
        {"%", {1}},
        {"%ld", {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_THROW(Format(QString::fromUtf8(c.fmt), c.args), Exception);
    }
}
