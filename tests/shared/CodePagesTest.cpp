/*
 * Tests the conversions between Unicode text and the code pages 866 and 1251 in both directions:
 * against ICU byte by byte, for lossless round trips, for characters without a code, and for whole
 * files. The first two tests run over kPages, which pairs a page's ICU name with its decode and
 * encode functions.
 */
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include "shared/CodePages.h"

namespace {

struct CodePage
{
    const char *icuName;
    QString (*decode)(const QByteArray &);
    QByteArray (*encode)(const QString &);
};

const CodePage kPages[] = {
    {"IBM866", Cp866ToText, TextToCp866},
    {"windows-1251", AnsiToText, TextToAnsi},
};

QByteArray AllBytes()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    return all;
}

} // namespace

TEST(CodePages, TablesAgreeWithIcuForEveryDefinedByte)
{
    for (const CodePage &page : kPages) {
        SCOPED_TRACE(page.icuName);
        int compared = 0;
        for (int b = 0; b < 256; ++b) {
            // A new decoder per byte carries no state or error over from the byte before.
            QStringDecoder icu(page.icuName);
            ASSERT_TRUE(icu.isValid());
            const QString expected = icu.decode(QByteArray(1, char(b)));
            if (expected.size() != 1 || expected[0] == QChar::ReplacementCharacter || icu.hasError())
                continue; // a byte ICU leaves undefined (1251's 0x98)
            // ICU's IBM table rotates the controls 0x1A, 0x1C and 0x7F; the
            // system code page 866 keeps every byte below 0x80 as ASCII.
            if (page.decode == Cp866ToText && (b == 0x1A || b == 0x1C || b == 0x7F)) {
                EXPECT_EQ(page.decode(QByteArray(1, char(b))), QString(QChar(b)));
                continue;
            }
            ++compared;
            EXPECT_EQ(page.decode(QByteArray(1, char(b))), expected) << "byte 0x" << std::hex << b;
            QStringEncoder enc(page.icuName);
            EXPECT_EQ(page.encode(expected), QByteArray(enc.encode(expected))) << "byte 0x" << std::hex << b;
        }
        // Guards against skipping too much: the three controls leave page 866 with 256 - 3 = 253
        // comparisons at most.
        EXPECT_GE(compared, 252);
    }
}

TEST(CodePages, EveryByteRoundTrips)
{
    const QByteArray all = AllBytes();
    for (const CodePage &page : kPages) {
        SCOPED_TRACE(page.icuName);
        const QString text = page.decode(all);
        ASSERT_EQ(text.size(), 256);
        EXPECT_EQ(page.encode(text), all);
        // 256 distinct characters: no two bytes share one.
        EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256);
    }
    // The byte without a character maps to the control code of the same number, which lets 1251
    // round-trip in full.
    EXPECT_EQ(AnsiToText(QByteArray("\x98")), QString(QChar(0x0098)));
}

TEST(CodePages, CharactersOutsideTheTableBecomeQuestionMarks)
{
    // The euro sign is 88 in 1251 but missing in 866; for the box lines it is the reverse. In the
    // surrogate case the literal is split before the b, since \x80b would be read as one escape.
    struct Case
    {
        QString text;
        QByteArray cp866;
        QByteArray ansi;
    } cases[] = {
        {QStringLiteral("Ёё №"), "\xF0\xF1 \xFC", "\xA8\xB8 \xB9"},
        {QStringLiteral("€"), "?", "\x88"},
        {QStringLiteral("╔═╗"), "\xC9\xCD\xBB", "???"},
        {QStringLiteral("中"), "?", "?"},
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b", "a?b"}, // one '?' for a surrogate pair
        {QString(), "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextToCp866(c.text), c.cp866);
        EXPECT_EQ(TextToAnsi(c.text), c.ansi);
    }
    // -1 reports a character without a code, where the text functions put a question mark.
    EXPECT_EQ(CharToAnsi(QChar(0x4E2D)), -1);
    EXPECT_EQ(CharToCp866(QChar(0x0410)), 0x80);
    EXPECT_TRUE(IsAnsiText(QStringLiteral("Привет, €")));
    EXPECT_FALSE(IsAnsiText(QStringLiteral("╔")));
}

TEST(CodePages, AnsiFilesFallBackToUtf8WithBom)
{
    const QString cyrillic = QStringLiteral("Кассовый чек\r\n");
    EXPECT_EQ(TextToAnsiFile(cyrillic), TextToAnsi(cyrillic));
    const QString wide = QStringLiteral("Чек ╔中");
    // One character outside 1251 switches the whole file to UTF-8, and the byte order mark lets a
    // reader tell the two forms apart.
    const QByteArray file = TextToAnsiFile(wide);
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(AnsiFileToText(file), wide);
    EXPECT_EQ(AnsiFileToText(TextToAnsi(cyrillic)), cyrillic);
}
