/*
 * Converts between byte strings and text by table lookup. Decoding indexes a 128-entry upper-half
 * table directly, while encoding goes through a Reverse map built from that same table, so the two
 * directions cannot drift apart. The file functions add the choice of encoding on top: writing
 * picks windows-1251 or UTF-8 by content, and reading picks by the leading byte-order mark. After
 * their first use the maps are only read.
 */
#include "shared/CodePages.h"

#include <QStringDecoder>
#include <array>

namespace {

// Upper halves (0x80..0xFF) of the tables; the lower halves are ASCII.
constexpr char16_t kCp866High[128] = {
    // 0x80: А..П, Р..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Entry i belongs to byte 0x80 + i, so the order is fixed. Entries must also be distinct: of two
// equal ones, Reverse would keep only the later byte, and the earlier byte would no longer survive
// the trip to text and back.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Reverse map of one table's upper half: character -> byte, -1 for none.
// Every character of the upper halves lies below U+2600.
class Reverse
{
public:
    explicit Reverse(const char16_t (&high)[128])
    {
        // -1 marks characters without a byte. The loop then indexes FMap without a bounds check,
        // so a table entry at or above U+2600 would write past the array: the array size and the
        // tables must be changed together.
        FMap.fill(-1);
        for (int i = 0; i < 128; ++i)
            FMap[high[i]] = int16_t(0x80 + i);
    }
    int operator()(char16_t ch) const
    {
        // ASCII is answered before the map is consulted, because the constructor enters only the
        // upper half: FMap itself holds -1 for 'A'.
        if (ch < 0x80)
            return ch;
        return ch < FMap.size() ? FMap[ch] : -1;
    }

private:
    // int16_t has room for both -1 and 0x80..0xFF. Each map takes 0x2600 * 2 = 19456 bytes and
    // needs no search.
    std::array<int16_t, 0x2600> FMap;
};

const Reverse &Reverse866()
{
    // Built on the first call; C++ makes the initialization of a local static thread-safe.
    static const Reverse r(kCp866High);
    return r;
}

const Reverse &Reverse1251()
{
    static const Reverse r(kCp1251High);
    return r;
}

QString Decode(const QByteArray &data, const char16_t (&high)[128])
{
    // The characters are left unset here, and the loop must write every one of them. One byte
    // gives exactly one character.
    QString s(data.size(), Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Without the cast a signed char of 0xC0 would be -64, pass as ASCII and never reach the
        // table.
        const uint8_t b = uint8_t(data[i]);
        out[i] = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return s;
}

QByteArray Encode(const QString &text, const Reverse &rev)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A surrogate pair is one character in two code units, so the low half is skipped to give
        // a single '?'. An unpaired surrogate goes on to the map, lies above its end and also
        // becomes one '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        const int b = rev(ch.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

} // namespace

QString Cp866ToText(const QByteArray &data)
{
    return Decode(data, kCp866High);
}

QByteArray TextToCp866(const QString &text)
{
    return Encode(text, Reverse866());
}

QString AnsiToText(const QByteArray &data)
{
    return Decode(data, kCp1251High);
}

QByteArray TextToAnsi(const QString &text)
{
    return Encode(text, Reverse1251());
}

QChar Cp866Char(uint8_t b)
{
    return QChar(b < 0x80 ? char16_t(b) : kCp866High[b - 0x80]);
}

QChar AnsiChar(uint8_t b)
{
    return QChar(b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80]);
}

int CharToCp866(QChar ch)
{
    return Reverse866()(ch.unicode());
}

int CharToAnsi(QChar ch)
{
    return Reverse1251()(ch.unicode());
}

bool IsAnsiText(const QString &text)
{
    // Empty text passes. Surrogates lie above the end of the map, so text with a character outside
    // the BMP fails.
    const Reverse &rev = Reverse1251();
    for (QChar ch : text) {
        if (rev(ch.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray TextToAnsiFile(const QString &text)
{
    // The test must precede the conversion, since TextToAnsi silently puts '?' for what it cannot
    // hold. Empty text gives an empty file without a mark.
    if (IsAnsiText(text))
        return TextToAnsi(text);
    return kUtf8Bom + text.toUtf8();
}

QString AnsiFileToText(const QByteArray &data)
{
    if (data.startsWith(kUtf8Bom))
        return QString::fromUtf8(data.mid(kUtf8Bom.size()));
    return AnsiToText(data);
}

QString TextFileToText(const QByteArray &data)
{
    const bool le = data.startsWith("\xFF\xFE");
    if (le || data.startsWith("\xFE\xFF")) {
        // The mark has already settled the byte order, so its two bytes are cut off before
        // decoding.
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(data.mid(2));
    }
    return AnsiFileToText(data);
}
