/*
 * Checks the free picture functions on small images built in memory, without a page or a driver.
 * They pack a row of pixels into dot bytes, join rows into blocks, sum brightness and turn a
 * picture into monochrome. The first test fixes the bytes of GetLineData with literals, and later
 * tests use that function to state what they expect. A pixel counts as a dot only when its colour
 * is pure black.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "testbench/pages/device/fmuPrintImage.h"

namespace {

QImage Picture(int w, int h, QRgb fill = 0xFFFFFF)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The list must not be longer than size, since the index is not checked; bytes after the list stay
// zero.
QByteArray Bytes(std::initializer_list<int> values, int size)
{
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : values)
        b[i++] = char(v);
    return b;
}

// Every pixel of the picture is white (0xFFFFFF without alpha).
bool AllWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}

TEST(PictureEngineTest, DotRowsPackLeastSignificantBitFirst)
{
    QImage image = Picture(100, 2);
    for (int x : {0, 9, 99})
        image.setPixel(x, 0, 0x000000);
    image.setPixel(1, 1, 0x010101); // not pure black

    // Dot x lands in byte x / 8 at bit x % 8: 0 gives 0x01 in byte 0, 9 gives 0x02 in byte 1, 99
    // gives 0x08 in byte 12. A width of 100 needs 13 bytes.
    const QByteArray expected = Bytes({0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08}, 13);
    struct Case
    {
        int row, kind;
        bool crop;
        QByteArray bytes;
    };
    // Without cropping a row is padded with zeros to the length of its kind: 13 + 27 = 40 bytes
    // for kind 0 and 13 + 51 = 64 for kind 1.
    const Case cases[] = {
        {0, 0, true, expected},
        {0, 1, true, expected},
        {0, 0, false, expected + QByteArray(27, '\0')},
        {0, 1, false, expected + QByteArray(51, '\0')},
        {1, 0, true, QByteArray(13, '\0')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetLineData(image, c.row, c.kind, c.crop).toHex(' '), c.bytes.toHex(' '))
            << "row " << c.row << " kind " << c.kind << " crop " << c.crop;

    // A wide picture is cut at the row length.
    EXPECT_EQ(GetLineData(Picture(600, 1, 0), 0, 0, true).size(), 40);
    EXPECT_EQ(GetLineData(Picture(600, 1, 0), 0, 1, true), QByteArray(64, char(0xFF)));
}

TEST(PictureEngineTest, BlocksTakeCroppedRowsAndFlagTheLast)
{
    QImage image = Picture(100, 20);
    for (int y = 0; y < 20; ++y)
        image.setPixel(y, y, 0); // row y has the dot of column y
    struct Case
    {
        int first, count;
        bool last;
        int taken;
    };
    // first counts from 1. From row 19 only two of 20 rows remain, so the block is short and last;
    // a block ending exactly on row 20 is last too, and a count of zero takes nothing.
    const Case cases[] = {{19, 18, true, 2}, {1, 18, false, 18}, {1, 20, true, 20}, {3, 0, false, 0}};
    for (const Case &c : cases) {
        // Both outputs start with wrong values, so a function that left them untouched would fail.
        bool isLast = !c.last;
        int taken = -1;
        const QByteArray block = GetBlockData(image, 1, c.first, c.count, isLast, taken);
        EXPECT_EQ(isLast, c.last) << c.first << "+" << c.count;
        EXPECT_EQ(taken, c.taken);
        ASSERT_EQ(block.size(), 13 * c.taken);
        for (int i = 0; i < c.taken; ++i)
            EXPECT_EQ(block.mid(13 * i, 13), GetLineData(image, c.first - 1 + i, 1, true));
    }
}

TEST(PictureEngineTest, BrightnessSums)
{
    EXPECT_EQ(ColorToInt(qRgb(1, 2, 3)), 6);
    EXPECT_EQ(ColorToInt(0xFF102030), 0x10 + 0x20 + 0x30); // alpha ignored
    QImage image = Picture(2, 1, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(1, 2, 3));
    // Unlike ColorToInt this sums squares: 3 * 255 * 255 = 195075, and 1 + 4 + 9 = 14 for the
    // other pixel.
    EXPECT_EQ(GetPixelColor(image, 0, 0), 195075);
    EXPECT_EQ(GetPixelColor(image, 1, 0), 14);
    EXPECT_DOUBLE_EQ(GetAvColor(image), (195075 + 14) / 2.0);
}

// In an even picture no pixel is darker than the average or its surroundings, so even solid black
// ends up white.
TEST(PictureEngineTest, UniformPicturesTurnWhiteUnderBothMethods)
{
    for (QRgb fill : {QRgb(0x000000), QRgb(0x808080), QRgb(0xFFFFFF)}) {
        const QImage image = Picture(17, 9, fill);
        for (const QImage &mono : {MonochromeImage(image), MonochromeImage2(image)}) {
            EXPECT_EQ(mono.format(), QImage::Format_Mono);
            EXPECT_EQ(mono.size(), image.size());
            EXPECT_TRUE(AllWhite(mono)) << std::hex << fill;
        }
    }
}

TEST(PictureEngineTest, AverageThresholdMakesDarkerThanAverageBlack)
{
    QImage image = Picture(4, 1, qRgb(200, 200, 200));
    image.setPixel(0, 0, qRgb(10, 10, 10));
    image.setPixel(1, 0, qRgb(100, 100, 100));
    const QImage mono = MonochromeImage(image);
    // The squared sums are 300, 30000 and twice 120000, with an average of 67575. Pixels 0 and 1
    // lie below it and set bits 0 and 1, hence 03.
    EXPECT_EQ(GetLineData(mono, 0, 0, true).toHex(), QByteArray("03"));
}

TEST(PictureEngineTest, NeighbourMethodReadsTheUnchangedPictureAndKeepsEdgesWhite)
{
    // A dark cross in the middle of a light field, dark edges.
    QImage image = Picture(7, 7, qRgb(200, 200, 200));
    // The border is solid black in the source yet expected white in the result, so a pixel on the
    // edge is not judged by its own colour.
    for (int i = 0; i < 7; ++i) {
        image.setPixel(i, 0, 0);
        image.setPixel(i, 6, 0);
        image.setPixel(0, i, 0);
        image.setPixel(6, i, 0);
    }
    image.setPixel(3, 3, 0);
    image.setPixel(3, 2, 0);
    const QImage mono = MonochromeImage2(image);
    QStringList rows;
    for (int y = 0; y < 7; ++y) {
        QString row;
        for (int x = 0; x < 7; ++x)
            row += (mono.pixel(x, y) & 0xFFFFFF) == 0 ? QLatin1Char('#') : QLatin1Char('.');
        rows << row;
    }
    // (3,2) and (3,3) are darker than their surroundings in the original;
    // each stays black although its dark neighbour would count as dark too.
    // The light pixels next to the dark border see it and stay white.
    EXPECT_EQ(rows, QStringList({".......", ".......", "...#...", "...#...", ".......", ".......", "......."}));
}

TEST(PictureEngineTest, NoPictureConvertsNothing)
{
    const QImage empty;
    EXPECT_EQ(GetAvColor(empty), 0.0);
    EXPECT_TRUE(MonochromeImage(empty).isNull());
    EXPECT_TRUE(MonochromeImage2(empty).isNull());
    // An uncropped row keeps its full 40 bytes even without a picture, while a cropped one shrinks
    // to the zero width.
    EXPECT_EQ(GetLineData(empty, 0, 0, false), QByteArray(40, '\0'));
    EXPECT_EQ(GetLineData(empty, 0, 0, true), QByteArray());
    bool last = false;
    int taken = -1;
    EXPECT_EQ(GetBlockData(empty, 1, 1, 10, last, taken), QByteArray());
    EXPECT_EQ(taken, 0);
}

} // namespace
