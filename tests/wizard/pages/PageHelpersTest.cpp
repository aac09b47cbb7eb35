/*
 * Checks the small text helpers behind the wizard pages with plain values, so it needs neither a
 * window nor a device.
 */
#include <gtest/gtest.h>

#include "wizard/pages/fmuCheckStatus.h"
#include "wizard/pages/fmuEnterSerial.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuUserParams.h"

TEST(PageHelpers, TimeDifference)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {0, "время совпадает"},
        {5, " 5 сек."},
        {60, "1 мин. 0 сек."},
        {75, "1 мин. 15 сек."},
        {3600, "60 мин. 0 сек."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeDiffText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(PageHelpers, ScannedSerialNumber)
{
    // The serial is the third field when there are at least three; otherwise the text comes back
    // unchanged.
    const struct
    {
        const char *text;
        const char *serial;
    } cases[] = {
        {"a;b;0012345678", "0012345678"},
        {"a;b;0012345678;d", "0012345678"},
        {"a b 77", "77"},              // blanks separate fields too
        {"\"a;b\";c;99", "99"},        // a quoted part stays whole
        {"a;;5", "5"},                 // an empty field counts
        {"1234;5678", "1234;5678"},    // two fields: the text as it is
        {"0012345678", "0012345678"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractSerial(QString::fromUtf8(c.text)), QString::fromUtf8(c.serial)) << c.text;
    // The leading null character counts as an empty first field, which makes a the second and b
    // the third.
    EXPECT_EQ(ExtractSerial(QString(QChar(0)) + QStringLiteral("a;b;c")), QStringLiteral("b"));
}

TEST(PageHelpers, EmptySerialAndRequiredText)
{
    EXPECT_TRUE(IsEmptySerial(QString()));
    // A number made up of zeros counts as missing, just like an empty text.
    EXPECT_TRUE(IsEmptySerial(QStringLiteral("0000000000")));
    EXPECT_FALSE(IsEmptySerial(QStringLiteral("0000000001")));
    EXPECT_EQ(RequiredValueText(QStringLiteral("Имя оператора")), QStringLiteral("Введите значение \"Имя оператора\"!"));
}
