/*
 * Follows graphics from the driver's properties into the register's line buffers and on to the
 * printed journal. Raw bytes pass through text properties by way of AnsiToText, and the tests
 * compare what arrives with GraphicsLine() or PrintedLines(). Loading comes first and printing
 * second: a draw call names a range of lines that a load has filled. Two-dimensional barcodes take
 * the same path with numbered blocks in place of lines.
 */
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kelvo/Device.h"
#include "kelvo/Kelvo.h"
#include "shared/CodePages.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

// Holds each byte value once, zero and the upper half included, since those are the ones a text
// conversion could lose.
QByteArray AllBytes()
{
    QByteArray b(256, '\0');
    for (int i = 0; i < 256; ++i)
        b[i] = char(i);
    return b;
}

class EmulatorGraphicsTest : public KelvoEnvTest
{
protected:
    // Loads the bytes from the given line on. Data longer than one line runs over into the lines
    // after it.
    int LoadEx(int line, const QByteArray &bytes)
    {
        drv.LineNumber = line;
        drv.LineData = AnsiToText(bytes);
        return drv.LoadLineDataEx();
    }

    TKelvo drv;
};

TEST_F(EmulatorGraphicsTest, GraphicsMemoryCountsLinesFromOneAndRefusesWhatDoesNotFit)
{
    Register()->SetModelParam(53, 256);
    struct Case
    {
        int line, bytes, code;
    };
    const Case cases[] = {
        {1, 40, 0},    {1200, 40, 0},   {0, 40, 51}, {1200, 80, 51}, // the second line is past the buffer
        {1, 246, 0},   {1, 247, 51},                                 // the command's length
        {5, 0, 51},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoadEx(c.line, QByteArray(c.bytes, char(0x55))), c.code) << c.line << " " << c.bytes;
        if (c.code) {
            EXPECT_FALSE(QString(drv.ResultCodeDescription).isEmpty());
        }
    }
    EXPECT_EQ(Register()->GraphicsLine(0, 1200), QByteArray(40, char(0x55)));
    EXPECT_EQ(Register()->GraphicsLine(0, 7), QByteArray(6, char(0x55))); // 246 bytes: six full lines and a part

    // LineNumber is the count of lines here, not a position: 128 bytes at 64 a line make two. From
    // 600 they would take 600 and 601; from 599 they end at 600, the last that fits.
    drv.FirstLineNumber = 600;
    drv.LineLength = 64;
    drv.LineNumber = 2;
    drv.GraphBufferType = 1;
    drv.LineData = AnsiToText(QByteArray(128, char(1)));
    EXPECT_EQ(drv.LoadGraphics512(), 51); // line 601 is past the 512-dot buffer
    drv.FirstLineNumber = 599;
    EXPECT_EQ(drv.LoadGraphics512(), 0);
    EXPECT_EQ(Register()->GraphicsLine(1, 600), QByteArray(64, char(1)));
}

TEST_F(EmulatorGraphicsTest, EveryByteSurvivesTheTextPropertyAndPrintsAsDots)
{
    const QByteArray bytes = AllBytes();
    Register()->SetModelParam(53, 512);
    ASSERT_EQ(LoadEx(10, bytes), 0);
    // 256 bytes at 64 a line would need four lines and at 40 a line seven; the range up to 16
    // covers both.
    drv.FirstLineNumber = 10;
    drv.LastLineNumber = 16;
    ASSERT_EQ(drv.Draw(), 0);
    QByteArray printed;
    for (const PrintedLine &l : Register()->PrintedLines()) {
        EXPECT_EQ(l.kind, PrintKind::Raster);
        printed += l.bytes;
    }
    // Cut to the data's length, because the range drawn may run on past it.
    EXPECT_EQ(printed.left(256), bytes);
    EXPECT_TRUE(Register()->PrintedTexts().isEmpty());
}

TEST_F(EmulatorGraphicsTest, HexAndTextViewsOfALineAreOneValue)
{
    drv.LineDataHex = QStringLiteral("98 00 FF");
    // The length is given because the data has a zero byte, where a plain C string would end.
    EXPECT_EQ(TextToAnsi(drv.LineData), QByteArray("\x98\x00\xFF", 3));
    drv.LineData = AnsiToText(QByteArray("\x01\xAB", 2));
    EXPECT_EQ(QString(drv.LineDataHex), QStringLiteral("01 AB"));
}

TEST_F(EmulatorGraphicsTest, ScaledDrawRepeatsRowsAndDots)
{
    drv.LineNumber = 1;
    drv.LineData = AnsiToText(QByteArray("\x01", 1));
    ASSERT_EQ(drv.LoadLineData(), 0);
    drv.FirstLineNumber = 1;
    drv.LastLineNumber = 1;
    drv.VertScale = 2;
    drv.HorizScale = 3;
    ASSERT_EQ(drv.DrawScale(), 0);
    const QList<PrintedLine> printed = Register()->PrintedLines();
    // VertScale gives the two rows. Across, the lowest bit is the first dot: 0x01 becomes three
    // dots, 0x07, and the byte's 8 dots become 24, hence three bytes.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].bytes.toHex(), QByteArray("070000"));
}

TEST_F(EmulatorGraphicsTest, LoadImageReadsABitmapAndSetsTheLineRange)
{
    QTemporaryDir dir;
    QImage image(16, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One black dot in the top left corner. It comes out as the lowest bit of the first byte, so
    // the 16 dots of the row read 01 00.
    image.setPixel(0, 0, 0);
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(image.save(path, "BMP"));
    drv.FileName = path;
    drv.LineNumber = 3;
    drv.CenterImage = false;
    ASSERT_EQ(drv.LoadImage(), 0);
    EXPECT_EQ(drv.FirstLineNumber, 3);
    EXPECT_EQ(drv.LastLineNumber, 7);
    EXPECT_EQ(Register()->GraphicsLine(0, 3).left(2).toHex(), QByteArray("0100"));

    drv.FileName = dir.filePath(QStringLiteral("none.bmp"));
    EXPECT_EQ(drv.LoadImage(), KELVO_E_FILE);
    EXPECT_EQ(QString(drv.ResultCodeDescription), QStringLiteral("Ошибка открытия файла"));
    // A failed load leaves the earlier range as it was.
    EXPECT_EQ(drv.LastLineNumber, 7);
}

TEST_F(EmulatorGraphicsTest, TwoDimensionalBarcodePrintsFromItsBlocks)
{
    // The data is split unevenly, three bytes in block 4 and one in block 5. Printing joins the
    // blocks from the start number on without filling, so a length of 4 is exactly what is loaded.
    drv.BlockType = 0;
    drv.BlockNumber = 4;
    drv.BlockDataHex = QStringLiteral("01 02 03 ");
    ASSERT_EQ(drv.LoadBlockData(), 0);
    drv.BlockNumber = 5;
    drv.BlockDataHex = QStringLiteral("04 ");
    ASSERT_EQ(drv.LoadBlockData(), 0);
    drv.BarcodeType = 3;
    drv.BarcodeStartBlockNumber = 4;
    drv.BarcodeDataLength = 4;
    ASSERT_EQ(drv.Print2DBarcode(), 0);
    drv.BarcodeDataLength = 5; // past the loaded blocks
    EXPECT_EQ(drv.Print2DBarcode(), 51);
    drv.BarcodeType = 4;
    drv.BarCode = QStringLiteral("abc");
    EXPECT_EQ(drv.LoadAndPrint2DBarcode(), 51); // no such symbology
    drv.BarcodeType = 131;
    ASSERT_EQ(drv.LoadAndPrint2DBarcode(), 0);
    const QList<PrintedLine> printed = Register()->PrintedLines();
    // Four print calls were made; the two refused ones left nothing in the journal.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].bytes, QByteArray("\x01\x02\x03\x04"));
    EXPECT_EQ(printed[1].bytes, QByteArray("abc"));
    EXPECT_TRUE(printed[1].text.startsWith(QStringLiteral("type=131")));
}

} // namespace
