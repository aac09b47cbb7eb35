#pragma once

#include <QByteArray>
#include <QImage>

#include "testbench/frame/untPages.h"
#include "testbench/pages/device/GraphicsPrinting.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;

// The picture engine: conversions to black and white, dot rows and blocks.
// Pixels are read through scan lines; black is 0, white 0xFFFFFF, alpha is
// ignored. A picture 0 dots wide or high counts as no picture.

// R + G + B.
int ColorToInt(QRgb color);
// R² + G² + B² of the pixel.
int GetPixelColor(const QImage &image, int x, int y);
// Mean of GetPixelColor over the picture; 0 for no picture.
double GetAvColor(const QImage &image);
// Black where the pixel is darker than the average, white elsewhere (a pixel
// at the average too); ends as Format_Mono. The progress bar, when given,
// runs over the columns and is hidden at the end.
QImage MonochromeImage(const QImage &image, QProgressBar *progress = nullptr);
// Black where 8 times the pixel's R+G+B is below the sum over its eight
// neighbours in the unchanged picture; edges and ties white. Format_Mono.
QImage MonochromeImage2(const QImage &image, QProgressBar *progress = nullptr);
// One row of dots, LSB first, only colour 0 sets a bit: 40 bytes for kind
// 0, else 64; cropped to ceil(W / 8) bytes when crop is set.
QByteArray GetLineData(const QImage &image, int row, int kind, bool crop);
// Cropped rows first..first+count-1 (from 1); isLast when they reach the
// picture's last row; taken: how many rows.
QByteArray GetBlockData(const QImage &image, int kind, int first, int count, bool &isLast, int &taken);
// Every row as a full row of the kind, top down.
QByteArray GetImageData(const QImage &image, int kind);

// "Изображение": opens a bitmap, makes it black and white, loads it into the
// device's graphics memory in one of five ways and prints graphics lines.
class TfmPrintImage : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget *owner = nullptr);

    QLabel *Image;
    QLabel *lblImageSize;
    QComboBox *cbGraphBufferType;
    QProgressBar *ProgressBar;
    QSpinBox *seFirstLineNumber;
    QSpinBox *seLastLineNumber;
    QSpinBox *edtVertScale;
    QSpinBox *edtHorizScale;
    TPrintFlags Flags;

    // The picture shown; null when none is open.
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &picture);

    void btnOpenClick();
    void btnMonochrome1Click();
    void btnMonochrome2Click();
    void btnLoadImageClick();
    void btnLoadImageExClick();
    void btnWideLoadClick();
    void btnLoadGraphics512Click();
    void btnDrawClick();
    void btnDrawExClick();
    void btnDrawScaleClick();
    void btnPrintGraphics512Click();

    // Asks whether to go on after a failed load (Yes gives true).
    bool ContinueExecution();
    void LoadBlockGraphics();

private:
    bool HasPicture() const;
    void WriteDrawProperties();

    QImage FPicture;
};
