/*
 * Opens a picture, makes it black and white by one of two methods, packs its rows into bits and
 * loads them into the device's graphics buffer, from which the print buttons draw. FPicture is the
 * shared state: opening and the monochrome buttons replace it through SetPicture, and the load
 * handlers read it. Loading and printing are separate clicks linked by the line numbers, which
 * opening a file sets to suit the picture. GetLineData packs the rows for every load path and
 * counts only exact black, so a colour picture needs a monochrome step first.
 */
#include "testbench/pages/device/fmuPrintImage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <vector>

#include "platform/Dialogs.h"
#include "shared/BaseForm.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

// The alpha byte is zero, as in each value TRowReader returns. qRgb sets alpha to 255, so its
// black would not compare equal to this one.
constexpr QRgb Black = 0;
constexpr QRgb White = 0xFFFFFF;

// Pixels of one scan line without alpha, whatever the picture's format.
class TRowReader
{
public:
    // The reader keeps a reference to the image and a pointer into its pixels, so the image must
    // outlive it and stay unchanged. The row must lie inside the picture.
    TRowReader(const QImage &image, int y) : FImage(image), FY(y), FLine(image.constScanLine(y)) {}

    // The listed formats are read straight from the scan line, which spares the cost of
    // QImage::pixel for each dot; other formats fall back to it. The column is not checked, so
    // callers keep it below the width.
    QRgb operator()(int x) const
    {
        switch (FImage.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: return reinterpret_cast<const QRgb *>(FLine)[x] & 0xFFFFFF;
        // This format keeps the leftmost pixel in the top bit: x = 10 is byte 1 shifted right by
        // 5. The bit is an index into the colour table, so either value may mean black.
        case QImage::Format_Mono: return FImage.color((FLine[x >> 3] >> (7 - (x & 7))) & 1) & 0xFFFFFF;
        // Here the leftmost pixel is the lowest bit: x = 10 is byte 1 shifted right by 2.
        case QImage::Format_MonoLSB: return FImage.color((FLine[x >> 3] >> (x & 7)) & 1) & 0xFFFFFF;
        case QImage::Format_Indexed8: return FImage.color(FLine[x]) & 0xFFFFFF;
        default: return FImage.pixel(x, FY) & 0xFFFFFF;
        }
    }

private:
    const QImage &FImage;
    int FY;
    const uchar *FLine;
};

// The largest result, for white, is 3 * 255 * 255 = 195075, well within an int.
int SquareSum(QRgb c)
{
    return qRed(c) * qRed(c) + qGreen(c) * qGreen(c) + qBlue(c) * qBlue(c);
}

bool IsPicture(const QImage &image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

// The progress bar while a job runs: shown with its maximum, hidden at the
// end whatever happened.
class TProgressShow
{
public:
    // A null bar is allowed and makes the object do nothing, so the conversions can run without a
    // progress bar.
    TProgressShow(QProgressBar *bar, int maximum) : FBar(bar)
    {
        if (!FBar)
            return;
        FBar->setMaximum(maximum);
        FBar->setValue(0);
        FBar->show();
    }
    ~TProgressShow()
    {
        if (FBar)
            FBar->hide();
    }
    void Position(int value) const
    {
        if (FBar)
            FBar->setValue(value);
    }
    // A copy would hide the bar when it is destroyed, while the job is still running.
    TProgressShow(const TProgressShow &) = delete;
    TProgressShow &operator=(const TProgressShow &) = delete;

private:
    QProgressBar *FBar;
};

// A black-and-white picture of the decisions (true: black), one bit a pixel.
QImage MonoFromDecisions(int w, int h, const std::vector<char> &black)
{
    QImage out(w, h, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so the fill below gives a white picture and only black
    // pixels need a write.
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    out.fill(1);
    for (int y = 0; y < h; ++y) {
        uchar *line = out.scanLine(y);
        // The pixel's bit is cleared, counting from the top bit: x = 10 changes byte 1 with 0x80
        // >> 2 = 0x20, and the inverted mask keeps the other seven pixels.
        for (int x = 0; x < w; ++x)
            if (black[size_t(y) * w + x])
                line[x >> 3] &= uchar(~(0x80 >> (x & 7)));
    }
    return out;
}

// The kind is the index of cbGraphBufferType. The extended buffer, kind 0, has 40 bytes or 320
// dots a row; the other has 64 bytes or 512 dots. GetLineData drops what lies to the right of
// that.
int RowBytes(int kind)
{
    return kind == 0 ? 40 : 64;
}

// The handlers wrapped in Guarded start Action themselves, once they know there is a picture;
// without one they return before any action begins.
const TButtonRow<TfmPrintImage> Buttons[] = {
    {"btnOpen", "Открыть файл", nullptr, &TfmPrintImage::btnOpenClick},
    {"btnMonochrome1", "Монохромизировать1", nullptr, Guarded(&TfmPrintImage::btnMonochrome1Click)},
    {"btnMonochrome2", "Монохромизировать2", nullptr, Guarded(&TfmPrintImage::btnMonochrome2Click)},
    {"btnLoadImage", "Загрузка изображения", "LoadLineData", Guarded(&TfmPrintImage::btnLoadImageClick)},
    {"btnLoadImageEx", "Расширенная загрузка", "LoadLineDataEx", Guarded(&TfmPrintImage::btnLoadImageExClick)},
    {"btnWideLoad", "Загрузка одной командой", "WideLoadLineData", Guarded(&TfmPrintImage::btnWideLoadClick)},
    {"btnLoadGraphics512", "Загрузка графики 512", "LoadGraphics512",
     Guarded(&TfmPrintImage::btnLoadGraphics512Click)},
    {"btnDraw", "Печать изображения", "Draw", &TfmPrintImage::btnDrawClick},
    {"btnDrawEx", "Расширенная печать", "DrawEx", &TfmPrintImage::btnDrawExClick},
    {"btnDrawScale", "Печать с масштабир.", "DrawScale", &TfmPrintImage::btnDrawScaleClick},
    {"btnPrintGraphics512", "Печать графики 512", "PrintGraphics512", &TfmPrintImage::btnPrintGraphics512Click},
};


} // namespace

// A plain sum from 0 to 765, which MonochromeImage2 compares between neighbours.
int ColorToInt(QRgb color)
{
    return qRed(color) + qGreen(color) + qBlue(color);
}

// The result is a measure of brightness, not a colour. It builds a reader for a single pixel;
// loops should keep one reader a row, as GetAvColor does.
int GetPixelColor(const QImage &image, int x, int y)
{
    return SquareSum(TRowReader(image, y)(x));
}

// The mean of SquareSum over all pixels, the threshold for MonochromeImage: one black and one
// white pixel give 97537.5. An empty picture gives 0 and never reaches the division.
double GetAvColor(const QImage &image)
{
    if (!IsPicture(image))
        return 0;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const TRowReader row(image, y);
        qint64 rowSum = 0;
        for (int x = 0; x < image.width(); ++x)
            rowSum += SquareSum(row(x));
        sum += double(rowSum);
    }
    // One factor is made double first, so the product of width and height cannot overflow an int.
    return sum / (double(image.width()) * image.height());
}

// One threshold serves the whole picture: a pixel turns black when its SquareSum is below the
// mean. The comparison is strict, so a picture of a single colour, even solid black, comes out
// white. An empty picture is returned as it is.
QImage MonochromeImage(const QImage &image, QProgressBar *progress)
{
    if (!IsPicture(image))
        return image;
    const int w = image.width();
    const int h = image.height();
    const double avg = GetAvColor(image);
    const TProgressShow show(progress, w);
    // The cast comes before the multiplication, so the size is worked out in size_t and not in
    // int.
    std::vector<char> black(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const TRowReader row(image, y);
        for (int x = 0; x < w; ++x)
            black[size_t(y) * w + x] = avg > SquareSum(row(x));
    }
    for (int x = 0; x < w; ++x)
        show.Position(x);
    return MonoFromDecisions(w, h, black);
}

// Each pixel is compared with its eight neighbours and not with a mean of the whole picture. This
// picks out thin lines and the dark side of edges, while even areas turn white whatever their
// colour.
QImage MonochromeImage2(const QImage &image, QProgressBar *progress)
{
    if (!IsPicture(image))
        return image;
    const int w = image.width();
    const int h = image.height();
    const TProgressShow show(progress, 2 * w);
    std::vector<int> c(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const TRowReader row(image, y);
        for (int x = 0; x < w; ++x)
            c[size_t(y) * w + x] = ColorToInt(row(x));
    }
    // Decisions from the unchanged picture only; the edges stay white.
    std::vector<char> black(size_t(w) * h);
    // Both loops leave out the border, so all eight neighbours exist. A picture less than 3 pixels
    // wide or high has no inner pixel and comes out white.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int around = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        around += c[size_t(y + dy) * w + x + dx];
            // Multiplying by 8 avoids dividing the neighbours' sum and keeps the test exact: 700
            // among neighbours of 765 gives 5600 < 6120, so black. Equal values give white.
            black[size_t(y) * w + x] = 8 * c[size_t(y) * w + x] < around;
        }
    }
    for (int x = 0; x < w; ++x)
        show.Position(x);
    QImage out = MonoFromDecisions(w, h, black);
    for (int x = 0; x < w; ++x)
        show.Position(w + x);
    return out;
}

// Packs one row, counted from 0, with a set bit for each black pixel. Without crop the result has
// the buffer's full row length, padded with zeros, so rows can be joined at a fixed step. A row
// outside the picture gives zeros of the same length.
QByteArray GetLineData(const QImage &image, int row, int kind, bool crop)
{
    int n = RowBytes(kind);
    const int w = IsPicture(image) ? image.width() : 0;
    // Rounds up to whole bytes: 100 pixels need 13. The minimum keeps a wide picture within the
    // buffer: 600 pixels would need 75 bytes and are cut to 64 for kind 1.
    if (crop)
        n = qMin(n, (w + 7) / 8);
    QByteArray data(n, '\0');
    if (w == 0 || row < 0 || row >= image.height())
        return data;
    const TRowReader pixels(image, row);
    for (int k = 0; k < n; ++k) {
        uint8_t b = 0;
        for (int j = 0; j < 8; ++j) {
            const int x = 8 * k + j;
            // The leftmost pixel goes to the lowest bit, the reverse of Format_Mono: black at 0
            // and 3 gives 0x09. The test on x comes first and stops reads past the row when the
            // width is not a multiple of 8.
            if (x < w && pixels(x) == Black)
                b |= uint8_t(1 << j);
        }
        data[k] = char(b);
    }
    return data;
}

// Joins up to count cropped rows. Here first counts from 1, while GetLineData counts from 0, hence
// the shift in the loop. With 100 rows, first 81 and count 30, last falls from 110 to 100, taken
// is 20 and isLast is true.
QByteArray GetBlockData(const QImage &image, int kind, int first, int count, bool &isLast, int &taken)
{
    const int h = IsPicture(image) ? image.height() : 0;
    int last = first + count - 1;
    // A block that ends exactly on the last row already counts as the last, so no empty block has
    // to follow it.
    isLast = last >= h;
    if (isLast)
        last = h;
    // A start beyond the picture would give a negative count: first 103 of 100 rows gives -2,
    // raised to 0, and the block stays empty.
    taken = qMax(0, last - first + 1);
    QByteArray block;
    for (int r = first - 1; r <= last - 1; ++r)
        block += GetLineData(image, r, kind, true);
    return block;
}

// Rows are not cropped, so each takes the same space: 200 rows of kind 0 make 8000 bytes. An empty
// picture gives an empty array.
QByteArray GetImageData(const QImage &image, int kind)
{
    QByteArray data;
    for (int r = 0; IsPicture(image) && r < image.height(); ++r)
        data += GetLineData(image, r, kind, false);
    return data;
}

TfmPrintImage::TfmPrintImage(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintImage"));
    setWindowTitle(QStringLiteral("Изображение"));

    QWidget *panel = nullptr;
    Image = ImagePanel(this, 1, Qt::AlignLeft | Qt::AlignTop, panel);

    lblImageSize = new QLabel(this);
    lblImageSize->setObjectName(QStringLiteral("lblImageSize"));
    cbGraphBufferType = new QComboBox(this);
    cbGraphBufferType->setObjectName(QStringLiteral("cbGraphBufferType"));
    // The index is passed on as the kind of RowBytes and as GraphBufferType, so the order matters.
    cbGraphBufferType->addItems({GetRes("Буфер расшир. графики"), GetRes("Буфер графики 512")});
    cbGraphBufferType->setCurrentIndex(0);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    seFirstLineNumber = SpinEdit(this, "seFirstLineNumber", 0, 65535, 1);
    seLastLineNumber = SpinEdit(this, "seLastLineNumber", 0, 65535, 200);
    edtVertScale = SpinEdit(this, "edtVertScale", 1, 255, 1);
    edtHorizScale = SpinEdit(this, "edtHorizScale", 1, 255, 1);

    auto *form = new QFormLayout;
    form->addRow(FormLabel(this, "Размер изображения:"), lblImageSize);
    form->addRow(FormLabel(this, "Графический буфер:"), cbGraphBufferType);
    form->addRow(FormLabel(this, "№ первой строки:"), seFirstLineNumber);
    form->addRow(FormLabel(this, "№ посл. строки:"), seLastLineNumber);
    form->addRow(FormLabel(this, "Коэф. верт. масшт.:"), edtVertScale);
    form->addRow(FormLabel(this, "Коэф. гориз. масшт.:"), edtHorizScale);

    auto *flags = new QVBoxLayout;
    Flags.Create(this, flags);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 7);

    auto *side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(flags);
    side->addLayout(buttons);
    side->addWidget(ProgressBar);
    side->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(side);
}

// The one place that sets FPicture, which keeps the shown pixmap in step with the pixels that are
// loaded.
void TfmPrintImage::SetPicture(const QImage &picture)
{
    FPicture = picture;
    Image->setPixmap(QPixmap::fromImage(picture));
}

bool TfmPrintImage::HasPicture() const
{
    return IsPicture(FPicture);
}

void TfmPrintImage::btnOpenClick()
{
    QString fileName;
    if (!OpenFileDialog(this, fileName, QStringLiteral("Bitmaps (*.bmp)|*.bmp"), {}, {}, GetModFilePath()))
        return;
    const QImage picture(fileName);
    // Tested before SetPicture, so an unreadable file leaves the earlier picture and line numbers
    // in place.
    if (picture.isNull())
        throw Exception(Format(GetRes("Файл \"%s\" не является изображением BMP"), {fileName}));
    SetPicture(picture);
    lblImageSize->setText(Format(QStringLiteral("%dx%d"), {picture.width(), picture.height()}));
    const int first = Driver().FirstDrawLine(); // model parameter 27
    seFirstLineNumber->setValue(first);
    seLastLineNumber->setValue(picture.height() + first - 1);
}

// The result replaces FPicture, so trying the other method on the original colours means opening
// the file again.
void TfmPrintImage::btnMonochrome1Click()
{
    if (HasPicture())
        Action([this] { SetPicture(MonochromeImage(FPicture, ProgressBar)); });
}

void TfmPrintImage::btnMonochrome2Click()
{
    if (HasPicture())
        Action([this] { SetPicture(MonochromeImage2(FPicture, ProgressBar)); });
}

// Describes the driver's latest result, so it must be called straight after the failed call,
// before any other. What Yes leads to is up to the calling loop.
bool TfmPrintImage::ContinueExecution()
{
    TDriver &d = Driver();
    const QString text = Format(GetRes("Error %d: %s\n\rContinue?"), {int(d.ResultCode), QString(d.ResultCodeDescription)});
    return MessageBox(this, text, ApplicationTitle(), MB_YESNO) == IDYES;
}

void TfmPrintImage::btnLoadImageClick()
{
    if (!HasPicture())
        return;
    Action([this] {
        // At most 200 rows are loaded; the rest of a taller picture is left out.
        const int rows = qMin(FPicture.height(), 200);
        const TProgressShow show(ProgressBar, rows);
        TDriver &d = Driver();
        // The row advances only on success, so Yes after an error sends the same row again and No
        // ends the loop.
        for (int r = 0; r < rows;) {
            show.Position(r);
            // Lines count from 1 here; seFirstLineNumber is used by the extended load, not by this
            // one.
            d.LineNumber = r + 1;
            d.LineData = BytesToLineData(GetLineData(FPicture, r, cbGraphBufferType->currentIndex(), false));
            if (d.LoadLineData() == 0)
                ++r;
            else if (!ContinueExecution())
                break;
        }
    });
}

void TfmPrintImage::btnLoadImageExClick()
{
    if (!HasPicture())
        return;
    Action([this] {
        TDriver &d = Driver();
        // A device that takes blocks gets several rows in one command; the loop below sends one
        // row at a time to the others.
        if (d.CapLoadBlockGraphics()) {
            LoadBlockGraphics();
            return;
        }
        const int h = FPicture.height();
        const TProgressShow show(ProgressBar, h);
        for (int r = 0; r < h;) {
            show.Position(r);
            d.LineNumber = r + seFirstLineNumber->value();
            // The kind is fixed at 0, so rows have 40 bytes whatever cbGraphBufferType shows.
            d.LineData = BytesToLineData(GetLineData(FPicture, r, 0, false));
            if (d.LoadLineDataEx() == 0)
                ++r;
            else if (!ContinueExecution())
                break;
        }
    });
}

void TfmPrintImage::LoadBlockGraphics()
{
    TDriver &d = Driver();
    const int maxCmdLength = d.MaxCmdLength();
    // The divisor is the uncropped row of kind 0, and 10 bytes of the command are held back: a
    // limit of 250 gives 6 rows a block, 249 gives 5.
    const int rowsPerBlock = (maxCmdLength - 10) / 40;
    // Fewer than one row a block would send empty blocks at one line forever.
    if (rowsPerBlock < 1)
        throw Exception(Format(GetRes("Максимальная длина команды (%d байт) мала для загрузки блоками"),
                               {maxCmdLength}));
    const int h = FPicture.height();
    const int firstDrawLine = d.FirstDrawLine();
    const TProgressShow show(ProgressBar, h);
    int r = 0;
    while (r < h) {
        show.Position(r);
        // Set before the inner loop moves r, because it must name the first row of the block.
        d.LineNumber = r + firstDrawLine;
        QByteArray block;
        // The second condition lets the last block be shorter: 100 rows at 6 a block make 16 full
        // blocks and one of 4.
        for (int i = 0; i < rowsPerBlock && r < h; ++i, ++r)
            block += GetLineData(FPicture, r, 0, false);
        d.LineData = BytesToLineData(block);
        // r is already past this block, so Yes goes on with the next one.
        if (d.LoadLineDataEx() != 0 && !ContinueExecution())
            break;
    }
}

// The whole picture goes out in one call, so there is no progress to show and no row to repeat.
void TfmPrintImage::btnWideLoadClick()
{
    if (!HasPicture())
        return;
    Action([this] {
        TDriver &d = Driver();
        d.LineData = BytesToLineData(GetImageData(FPicture, 0));
        d.LineNumber = seFirstLineNumber->value();
        d.WideLoadLineData();
    });
}

void TfmPrintImage::btnLoadGraphics512Click()
{
    if (!HasPicture())
        return;
    Action([this] {
        TDriver &d = Driver();
        const int first = seFirstLineNumber->value();
        const int kind = cbGraphBufferType->currentIndex();
        const TProgressShow show(ProgressBar, FPicture.height());
        // All rows share the picture's width, so row 0 gives the length for each of them.
        // HasPicture ensures a width above 0, so the division below never has a zero divisor.
        const int rowBytes = int(GetLineData(FPicture, 0, kind, true).size());
        const int rowsPerBlock = (d.MaxCmdLength() - 12) / rowBytes;
        int line = 1;
        int position = 0;
        for (;;) {
            d.FirstLineNumber = line + first - 1;
            d.LineLength = rowBytes;
            bool isLast = false;
            int taken = 0;
            d.LineData = BytesToLineData(GetBlockData(FPicture, kind, line, rowsPerBlock, isLast, taken));
            // If the command limit leaves no room for even one row, the block is empty and line
            // would never move; the loop ends here instead.
            if (QString(d.LineData).isEmpty())
                break;
            // LineNumber is the number of rows in the block here, while FirstLineNumber holds the
            // position.
            d.LineNumber = taken;
            d.GraphBufferType = kind;
            if (d.LoadGraphics512() == 0) {
                position += taken;
                show.Position(position);
                line += taken;
            } else if (!ContinueExecution()) {
                break;
            }
            // Yes sends the same block again, unless it was the last one.
            if (isLast)
                break;
        }
    });
}

// Shared by the three prints that take the flags. It has to run before the driver call, and the
// handlers with scaling add their factors after it.
void TfmPrintImage::WriteDrawProperties()
{
    TDriver &d = Driver();
    Flags.Write(d);
    d.FirstLineNumber = seFirstLineNumber->value();
    d.LastLineNumber = seLastLineNumber->value();
}

// The plain print takes only the line range; the flags and scales are not written.
void TfmPrintImage::btnDrawClick()
{
    TDriver &d = Driver();
    d.FirstLineNumber = seFirstLineNumber->value();
    d.LastLineNumber = seLastLineNumber->value();
    d.Draw();
}

void TfmPrintImage::btnDrawExClick()
{
    WriteDrawProperties();
    Driver().DrawEx();
}

void TfmPrintImage::btnDrawScaleClick()
{
    WriteDrawProperties();
    TDriver &d = Driver();
    d.VertScale = edtVertScale->value();
    d.HorizScale = edtHorizScale->value();
    d.DrawScale();
}

// Uses the same range, flags and scales as the scaled print and differs only in the driver method.
void TfmPrintImage::btnPrintGraphics512Click()
{
    WriteDrawProperties();
    TDriver &d = Driver();
    d.VertScale = edtVertScale->value();
    d.HorizScale = edtHorizScale->value();
    d.PrintGraphics512();
}
