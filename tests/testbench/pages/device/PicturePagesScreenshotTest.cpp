/*
 * Shows each graphics page at a fixed size and passes it to the layout check. The two image pages
 * first open a real bitmap through their button, so they are checked in the state they have after
 * a file was chosen.
 */
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmu2DBarcode.h"
#include "testbench/pages/device/fmuPDF417.h"
#include "testbench/pages/device/fmuPrintBarcode.h"
#include "testbench/pages/device/fmuPrintBarcodePrinter.h"
#include "testbench/pages/device/fmuPrintImage.h"
#include "testbench/pages/device/fmuPrintImage2.h"
#include "testbench/pages/device/fmuPrintLine.h"

namespace {

// Each graphics page passes the layout check; with SUITE_SCREENSHOTS set to
// a folder it is also saved there.
class PicturePagesScreenshotTest : public PageTest
{
protected:
    void Check(QWidget &page, QSize size)
    {
        page.resize(size);
        page.show();
        SaveAndCheckLayout(page, size);
    }
};

TEST_F(PicturePagesScreenshotTest, PagesShowEveryControl)
{
    // Removed with its contents when the test ends, so the bitmap exists as long as the pages use
    // it.
    QTemporaryDir dir;
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setBrush(Qt::darkGray);
    painter.drawEllipse(20, 20, 200, 120);
    // Painting has to end before the image is saved, so that no painter is still active on it.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(picture.save(path, "BMP"));

    TfmPrintImage image;
    // The answer is queued before the click, because the file dialog asks for it while the click
    // is handled.
    answers.PushFile(path);
    Click(Button(image, "btnOpen"));
    ASSERT_FALSE(image.Picture().isNull());
    Check(image, {640, 480});

    TfmPrintImage2 image2;
    answers.PushFile(path);
    Click(Button(image2, "btnOpen"));
    Check(image2, {640, 480});

    TfmPrintBarcode barcode;
    Check(barcode, {600, 480});
    TfmPrintBarcodePrinter printer;
    Check(printer, {600, 480});
    TfmPrintLine line;
    Check(line, {600, 480});
    Tfm2DBarcode barcode2D;
    Check(barcode2D, {640, 480});
    TfmPDF417 pdf;
    Check(pdf, {600, 480});
}

} // namespace
