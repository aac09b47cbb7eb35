/*
 * Emulates the raster, image and barcode commands of a register, recording what would be printed
 * instead of driving a printer. RunGraphics picks a handler by operation code; load handlers fill
 * line buffers or 2D barcode blocks, and print handlers append entries to FPrinted. Loading
 * therefore has to come before drawing, and drawing leaves the buffers as they were, so the same
 * lines can be drawn again. Handlers check their arguments before they change anything and return
 * 0 or an error code. Rows hold one bit per dot, with the lowest bit of a byte as its leftmost
 * dot.
 */
#include "kelvo/emulator/EmulatedRegister.h"

#include <QImage>

#include "kelvo/Device.h"
#include "shared/BinUtils.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_PARAM = 51, // bad parameter, also a line beyond the buffer or a command too long
};

constexpr int ExtendedRowBytes = 40; // 320 dots
constexpr int Row512Bytes = 64;      // 512 dots
constexpr int LineLoadLines = 200;   // LoadLineData reaches the first 200 lines
constexpr int BlockBytes = 64;       // one 2D barcode block

// Mirrors the bit order of one byte: bit j moves to bit 7 - j, so 0x03 becomes 0xC0.
uint8_t ReverseBits(uint8_t b)
{
    uint8_t r = 0;
    for (int j = 0; j < 8; ++j)
        if (b & (1 << j))
            r |= uint8_t(0x80 >> j);
    return r;
}

// Every dot repeated `times` times across, LSB first as in the rows.
QByteArray ScaleRow(const QByteArray &row, int times)
{
    if (times <= 1)
        return row;
    // The output is `times` as long as the input: the single byte 0x02 scaled by 3 gives 24 dots
    // in 3 bytes, and its dot 1 becomes dots 3, 4 and 5, so the first byte is 0x38.
    const int dots = int(row.size()) * 8 * times;
    QByteArray out((dots + 7) / 8, '\0');
    for (int x = 0; x < row.size() * 8; ++x) {
        if (!(uint8_t(row[x / 8]) & (1 << (x % 8))))
            continue;
        for (int t = 0; t < times; ++t) {
            const int d = x * times + t;
            out[d / 8] = char(uint8_t(out[d / 8]) | (1 << (d % 8)));
        }
    }
    return out;
}

} // namespace

// Returns a copy taken under FLock, and an empty array for a line that was never loaded. The mutex
// is not recursive, so a caller that already holds FLock must not call this. Any buffer number
// other than 0 selects FGraphics512.
QByteArray EmulatedRegister::GraphicsLine(int buffer, int line) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return (buffer == 0 ? FGraphics : FGraphics512).value(line);
}

QByteArray EmulatedRegister::BarcodeBlock(int number) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return F2DBlocks.value(number);
}

// An empty optional means the operation is not a graphics one, which differs from 0, a graphics
// operation that succeeded.
std::optional<int> EmulatedRegister::RunGraphics(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::LoadLineData: return LoadLines(state, 0, 2, LineLoadLines);
    case KelvoOp::LoadLineDataEx: return LoadLines(state, ExtendedRowBytes, 10, GraphicsLines);
    case KelvoOp::WideLoadLineData: return LoadLines(state, ExtendedRowBytes, -1, GraphicsLines);
    case KelvoOp::LoadGraphics512: return LoadGraphics512(state);
    // Draw and DrawEx pass false, so scale values left in the state have no effect on them.
    case KelvoOp::Draw: return DrawLines(FGraphics, GraphicsLines, state, false);
    case KelvoOp::DrawEx: return DrawLines(FGraphics, GraphicsLines, state, false);
    case KelvoOp::DrawScale: return DrawLines(FGraphics, GraphicsLines, state, true);
    case KelvoOp::PrintGraphics512: return DrawLines(FGraphics512, Graphics512Lines, state, true);
    case KelvoOp::LoadImage: return LoadImageFile(state);
    case KelvoOp::PrintLine: return PrintRasterLine(state);
    case KelvoOp::PrintBarcodeLine: return PrintBarcode(state, QStringLiteral("line"));
    case KelvoOp::PrintBarcodeGraph: return PrintBarcode(state, QStringLiteral("graphics"));
    case KelvoOp::PrintBarCode: return PrintBarcode(state, QStringLiteral("EAN-13"));
    case KelvoOp::PrintBarcodeUsingPrinter: return PrintBarcode(state, QStringLiteral("printer"));
    case KelvoOp::LoadBlockData: return LoadBlock(state);
    case KelvoOp::Print2DBarcode: {
        QByteArray data;
        // Joins consecutive blocks until the requested length is reached, then cuts the surplus.
        // For length 100 from block 0 with full 64-byte blocks, blocks 0 and 1 give 128 bytes and
        // the first 100 are used. A length of 0 or less skips the loop, and Print2D then rejects
        // the empty data. LoadBlock stores no empty block, so each pass makes progress.
        for (int b = state.BarcodeStartBlockNumber; data.size() < state.BarcodeDataLength; ++b) {
            if (!F2DBlocks.contains(b))
                return E_PARAM; // the length reaches past the loaded blocks
            data += F2DBlocks.value(b);
        }
        return Print2D(state, data.left(state.BarcodeDataLength));
    }
    case KelvoOp::LoadAndPrint2DBarcode:
        // The text to encode; a page that gives bytes leaves it empty.
        return Print2D(state, state.BarCode.isEmpty() ? HexToBytes(state.BlockDataHex) : TextToAnsi(state.BarCode));
    case KelvoOp::FeedDocument:
        if (state.StringQuantity < 1 || state.StringQuantity > 255)
            return E_PARAM;
        FPrinted.append(PrintedLine{1, QString::number(state.StringQuantity), PrintKind::Feed, {}});
        return 0;
    case KelvoOp::CutCheck:
        FPrinted.append(PrintedLine{1, state.CutType ? QStringLiteral("partial") : QStringLiteral("full"),
                                    PrintKind::Cut, {}});
        return 0;
    default: return std::nullopt;
    }
}

// LineData from LineNumber on, lineWidth bytes a line (LoadLineData: all of
// it one line); overhead < 0: a wide command, no length limit.
int EmulatedRegister::LoadLines(KelvoState &state, int lineWidth, int overhead, int maxLines)
{
    const QByteArray data = TextToAnsi(state.LineData);
    if (data.isEmpty())
        return E_PARAM;
    // The data plus the command's own overhead has to fit the limit in model parameter 53; with an
    // overhead of 10, 40 bytes of data need a limit of at least 50.
    if (overhead >= 0 && data.size() + overhead > FModelParams.value(53).toInt())
        return E_PARAM;
    // The line limit doubles as the mode switch: a caller passing LineLoadLines gets the one-line
    // form. That form passes a lineWidth of 0, so this test also keeps the division below from
    // dividing by zero.
    const bool single = maxLines == LineLoadLines;
    // Rounds up, so 100 bytes at 40 a line make 3 lines, the last holding 20 bytes. Such a short
    // line is stored unpadded.
    const int lines = single ? 1 : int((data.size() + lineWidth - 1) / lineWidth);
    if (state.LineNumber < 1 || state.LineNumber + lines - 1 > maxLines)
        return E_PARAM;
    for (int i = 0; i < lines; ++i)
        FGraphics[state.LineNumber + i] = single ? data : data.mid(i * lineWidth, lineWidth);
    return 0;
}

// Loads a block of equal lines into either buffer: type 0 goes to FGraphics, type 1 to
// FGraphics512. Here LineNumber is the count of lines and FirstLineNumber the position, unlike in
// LoadLines, where LineNumber is the position.
int EmulatedRegister::LoadGraphics512(KelvoState &state)
{
    const QByteArray data = TextToAnsi(state.LineData);
    const int kind = state.GraphBufferType;
    if (kind != 0 && kind != 1)
        return E_PARAM;
    const int width = kind == 0 ? ExtendedRowBytes : Row512Bytes;
    const int lines = kind == 0 ? GraphicsLines : Graphics512Lines;
    // The data must fill the lines exactly: LineLength 40 with LineNumber 3 needs 120 bytes. The
    // product is taken in 64 bits so that large values cannot overflow before the comparison.
    if (state.LineLength < 1 || state.LineLength > width || state.LineNumber < 1 ||
        data.size() != qint64(state.LineLength) * state.LineNumber)
        return E_PARAM;
    if (data.size() + 12 > FModelParams.value(53).toInt())
        return E_PARAM;
    if (state.FirstLineNumber < 1 || state.FirstLineNumber + state.LineNumber - 1 > lines)
        return E_PARAM;
    QMap<int, QByteArray> &buffer = kind == 0 ? FGraphics : FGraphics512;
    for (int i = 0; i < state.LineNumber; ++i)
        buffer[state.FirstLineNumber + i] = data.mid(i * state.LineLength, state.LineLength);
    return 0;
}

int EmulatedRegister::DrawLines(const QMap<int, QByteArray> &buffer, int lines, const KelvoState &state, bool scaled)
{
    const int first = state.FirstLineNumber;
    const int last = state.LastLineNumber;
    if (first < 1 || last < first || last > lines)
        return E_PARAM;
    const int vert = scaled ? state.VertScale : 1;
    const int horiz = scaled ? state.HorizScale : 1;
    if (vert < 1 || vert > 255 || horiz < 1 || horiz > 255)
        return E_PARAM;
    for (int line = first; line <= last; ++line) {
        // A line that was never loaded reads as an empty row and still adds its entries, so gaps
        // keep their height.
        const QByteArray row = ScaleRow(buffer.value(line), horiz);
        for (int v = 0; v < vert; ++v)
            FPrinted.append(PrintedLine{1, {}, PrintKind::Raster, row});
    }
    return 0;
}

// The driver reads the bitmap itself: dark pixels become dots, 320 dots a
// line (centred when asked), from LineNumber on.
int EmulatedRegister::LoadImageFile(KelvoState &state)
{
    const QImage image(state.FileName);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return KELVO_E_FILE;
    const int first = state.LineNumber < 1 ? 1 : state.LineNumber;
    const int last = first + image.height() - 1;
    if (last > GraphicsLines)
        return E_PARAM;
    const int dots = ExtendedRowBytes * 8;
    // An image 100 dots wide is shifted by (320 - 100) / 2 = 110 dots. A wider one starts at dot 0
    // and loses whatever lies beyond dot 319.
    const int offset = state.CenterImage && image.width() < dots ? (dots - image.width()) / 2 : 0;
    // The pixel loop reads scan lines as QRgb values, which needs a 32-bit format whatever the
    // file held.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        QByteArray row(ExtendedRowBytes, '\0');
        for (int x = 0; x < rgb.width() && x + offset < dots; ++x)
            if (qGray(px[x]) < 128) {
                const int d = x + offset;
                row[d / 8] = char(uint8_t(row[d / 8]) | (1 << (d % 8)));
            }
        FGraphics[first + y] = row;
    }
    // Hands the loaded range back through the state, so a draw that follows can print exactly this
    // image without the caller working out its height.
    state.FirstLineNumber = first;
    state.LastLineNumber = last;
    return 0;
}

// Prints LineData directly, without going through a buffer. LineNumber is the repeat count here,
// and 0 succeeds with nothing printed.
int EmulatedRegister::PrintRasterLine(KelvoState &state)
{
    QByteArray data = TextToAnsi(state.LineData);
    // Model parameter 55 gives the widest row in bytes; when it is not positive, the print width
    // in dots divided by 8 is used.
    const int limit = FModelParams.value(55).toInt();
    const int width = limit > 0 ? limit : FPrintWidth / 8;
    if (data.size() > width || state.LineNumber < 0 || state.LineNumber > 65535)
        return E_PARAM;
    // Reverses the bits within each byte; the order of the bytes stays the same.
    if (state.LineSwapBytes)
        for (auto &b : data)
            b = char(ReverseBits(uint8_t(b)));
    for (int i = 0; i < state.LineNumber; ++i)
        FPrinted.append(PrintedLine{1, {}, PrintKind::Raster, data});
    return 0;
}

// Records the barcode's text and settings without rendering any bars. `how` both selects the
// checks and labels the entry, so its strings must match those passed by RunGraphics. LineNumber
// is recorded as the height.
int EmulatedRegister::PrintBarcode(KelvoState &state, const QString &how)
{
    if (state.BarCode.isEmpty())
        return E_PARAM;
    QString params;
    if (how == QLatin1String("printer")) {
        // The printer's codes: 0..20 without 9, 18 and 19.
        const int t = state.BarcodeType;
        if (t < 0 || t > 20 || t == 9 || t == 18 || t == 19)
            return E_PARAM;
        params = QStringLiteral("printer type=%1 width=%2 height=%3 hri=%4 font=%5")
                     .arg(t)
                     .arg(state.BarWidth)
                     .arg(state.LineNumber)
                     .arg(state.HRIPosition)
                     .arg(state.FontType);
    } else if (how == QLatin1String("EAN-13")) {
        params = how;
    } else {
        if (state.BarcodeType < 0 || state.BarcodeType > 12)
            return E_PARAM;
        params = QStringLiteral("%1 type=%2 width=%3 height=%4 align=%5 text=%6")
                     .arg(how)
                     .arg(state.BarcodeType)
                     .arg(state.BarWidth)
                     .arg(state.LineNumber)
                     .arg(state.BarcodeAlignment)
                     .arg(state.PrintBarcodeText);
        // Only the graphics form records a first line; the line form records the byte swap flag
        // instead.
        if (how == QLatin1String("graphics"))
            params += QStringLiteral(" first=%1").arg(state.FirstLineNumber);
        else
            params += QStringLiteral(" swap=%1").arg(state.LineSwapBytes ? 1 : 0);
    }
    FPrinted.append(PrintedLine{1, params, PrintKind::Barcode, TextToAnsi(state.BarCode)});
    return 0;
}

// Stores one block of 1 to 64 bytes, replacing any earlier block of that number. Blocks may be
// shorter than 64 bytes and are later joined without padding, so a short block shifts the data
// after it.
int EmulatedRegister::LoadBlock(KelvoState &state)
{
    const QByteArray data = HexToBytes(state.BlockDataHex);
    if (state.BlockType != 0 || state.BlockNumber < 0 || state.BlockNumber > 255 || data.isEmpty() ||
        data.size() > BlockBytes)
        return E_PARAM;
    F2DBlocks[state.BlockNumber] = data;
    return 0;
}

// Shared end of both 2D commands, whether the data came from stored blocks or directly from the
// state. Only the listed types are accepted, while the five parameters are recorded unchecked.
int EmulatedRegister::Print2D(KelvoState &state, const QByteArray &data)
{
    const int t = state.BarcodeType;
    if (data.isEmpty() || !(t == 0 || t == 1 || t == 2 || t == 3 || t == 131))
        return E_PARAM;
    const QString params = QStringLiteral("type=%1 p=%2,%3,%4,%5,%6 align=%7")
                               .arg(t)
                               .arg(state.BarcodeParameter1)
                               .arg(state.BarcodeParameter2)
                               .arg(state.BarcodeParameter3)
                               .arg(state.BarcodeParameter4)
                               .arg(state.BarcodeParameter5)
                               .arg(state.BarcodeAlignment);
    FPrinted.append(PrintedLine{1, params, PrintKind::Barcode2D, data});
    return 0;
}
