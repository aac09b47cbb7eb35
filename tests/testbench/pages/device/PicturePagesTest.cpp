/*
 * Drives the two image pages through their buttons and checks what reaches the driver. Most tests
 * install a ScriptedDevice, which logs calls together with the state they saw and can return
 * chosen results; others use the emulated register and look at what it printed. A page gets its
 * picture from SetPicture or from its Open button. Answers to dialogs and results of calls are
 * queued before the click that consumes them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shared/BaseForm.h"
#include "shared/CodePages.h"
#include "shared/VersionInfo.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintImage.h"
#include "testbench/pages/device/fmuPrintImage2.h"

namespace {

// The dot moves seven columns a row and wraps at the width: with w = 100 row 1 has it in column 7
// and row 15 in column 5. Rows sent out of order therefore show up in a comparison. The width must
// not be zero.
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFFFFFF);
    for (int y = 0; y < h; ++y)
        image.setPixel((y * 7) % w, y, 0); // one dot a row, rows differ
    return image;
}

// Rows travel in a text property, so they are turned back into bytes before they are compared or
// measured.
QByteArray Bytes(const QString &lineData)
{
    return TextToAnsi(lineData);
}

// The calls of op with the state each one saw.
QList<KelvoState> CallsOf(const ScriptedDevice &device, KelvoOp op)
{
    QList<KelvoState> states;
    for (const ScriptedCall &c : device.Calls())
        if (c.op == op)
            states.append(c.state);
    return states;
}

class PicturePageTest : public PageTest
{
protected:
    // The call log starts empty after this, which lets a loop call it again for each case.
    // Parameter 27 is the first drawable line, 51 turns block loading on, and 53 limits how many
    // rows fit in one command.
    void Scripted(int maxCmdLength = 256, bool blockGraphics = false)
    {
        device = UseScriptedDevice();
        device->SetModelParam(27, 1);
        device->SetModelParam(51, blockGraphics);
        device->SetModelParam(53, maxCmdLength);
    }

    // A failed save is recorded but the path is still returned, since the ASSERT macros work only
    // in functions returning void.
    QString SaveBitmap(const QImage &image, const QString &name = QStringLiteral("picture.bmp"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    std::shared_ptr<ScriptedDevice> device;
    QTemporaryDir dir;
};

TEST_F(PicturePageTest, LineByLineLoadSendsTheFirst200FullRows)
{
    Scripted();
    TfmPrintImage page;
    // The picture has 100 rows more than the load sends. Rows are not cropped, so each call
    // carries 40 bytes although 100 dots need only 13.
    const QImage picture = Picture(100, 300);
    page.SetPicture(picture);
    Click(Button(page, "btnLoadImage"));
    const QList<KelvoState> calls = CallsOf(*device, KelvoOp::LoadLineData);
    ASSERT_EQ(calls.size(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(calls[i].LineNumber, i + 1);
        EXPECT_EQ(Bytes(calls[i].LineData), GetLineData(picture, i, 0, false));
    }
    // isHidden reads the bar's own state; isVisible would also be false whenever the page itself
    // is not shown.
    EXPECT_TRUE(page.ProgressBar->isHidden());
}

TEST_F(PicturePageTest, EveryByteValueReachesTheDriverUnchanged)
{
    Scripted();
    // 512 dots are 64 bytes a row, so four rows hold all 256 byte values once. Value 65 goes to
    // row 1, byte 1, with bits 0 and 6 drawn as pixels 8 and 14.
    QImage picture(512, 4, QImage::Format_RGB32);
    picture.fill(0xFFFFFF);
    QByteArray expected;
    for (int v = 0; v < 256; ++v) {
        expected.append(char(v));
        for (int j = 0; j < 8; ++j)
            if (v & (1 << j))
                picture.setPixel(8 * (v % 64) + j, v / 64, 0);
    }
    TfmPrintImage page;
    // The second buffer type has rows of 64 bytes, so the picture fills them exactly and no
    // padding or cut disturbs the comparison.
    page.cbGraphBufferType->setCurrentIndex(1);
    page.SetPicture(picture);
    Click(Button(page, "btnLoadImage"));
    QByteArray sent;
    for (const KelvoState &s : CallsOf(*device, KelvoOp::LoadLineData))
        sent += Bytes(s.LineData);
    EXPECT_EQ(sent.toHex(' '), expected.toHex(' '));
}

TEST_F(PicturePageTest, ExtendedLoadSendsBlocksFromTheFirstDrawableLine)
{
    Scripted(250, true);
    TfmPrintImage page;
    page.seFirstLineNumber->setValue(50); // not used by the block load
    page.SetPicture(Picture(100, 14));
    Click(Button(page, "btnLoadImageEx"));
    const QList<KelvoState> calls = CallsOf(*device, KelvoOp::LoadLineDataEx);
    ASSERT_EQ(calls.size(), 3);
    const int lines[] = {1, 7, 13};
    const int sizes[] = {240, 240, 80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].LineNumber, lines[i]);
        EXPECT_EQ(Bytes(calls[i].LineData).size(), sizes[i]);
    }
}

TEST_F(PicturePageTest, ExtendedLoadWithoutBlocksSendsRowsFromTheSpinEdit)
{
    Scripted(256, false);
    TfmPrintImage page;
    page.seFirstLineNumber->setValue(5);
    page.SetPicture(Picture(100, 3));
    Click(Button(page, "btnLoadImageEx"));
    const QList<KelvoState> calls = CallsOf(*device, KelvoOp::LoadLineDataEx);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].LineNumber, 5);
    EXPECT_EQ(calls[2].LineNumber, 7);
    EXPECT_EQ(Bytes(calls[2].LineData).size(), 40);
}

TEST_F(PicturePageTest, Graphics512LoadSendsBlocksOfCroppedRows)
{
    // A cropped row has 13 bytes and 18 of them make 234. A nineteenth would give 247, still below
    // 256, but it is not sent: part of the command length is not available for row data.
    Scripted(256);
    TfmPrintImage page;
    page.cbGraphBufferType->setCurrentIndex(1);
    page.SetPicture(Picture(100, 20));
    Click(Button(page, "btnLoadGraphics512"));
    const QList<KelvoState> calls = CallsOf(*device, KelvoOp::LoadGraphics512);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].FirstLineNumber, 1);
    EXPECT_EQ(calls[0].LineLength, 13);
    // In this command LineNumber carries the number of rows in the block, not a position;
    // FirstLineNumber gives the position.
    EXPECT_EQ(calls[0].LineNumber, 18);
    EXPECT_EQ(calls[0].GraphBufferType, 1);
    EXPECT_EQ(Bytes(calls[0].LineData).size(), 234);
    EXPECT_EQ(calls[1].FirstLineNumber, 19);
    EXPECT_EQ(calls[1].LineLength, 13);
    EXPECT_EQ(calls[1].LineNumber, 2);
    EXPECT_EQ(Bytes(calls[1].LineData).size(), 26);
}

TEST_F(PicturePageTest, Graphics512LoadWithNoRowPerBlockSendsNothing)
{
    // A row of 13 bytes does not fit in a command of 20 beside its other data, so a block would
    // hold zero rows. The load must give up, as steps of zero rows would never reach the end of
    // the picture.
    Scripted(20);
    TfmPrintImage page;
    page.SetPicture(Picture(100, 20));
    Click(Button(page, "btnLoadGraphics512"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadGraphics512), 0);
}

TEST_F(PicturePageTest, FailedLoadAsksAndActsOnTheAnswer)
{
    struct Case
    {
        const char *button;
        KelvoOp op;
        bool blocks;
        int answer;
        QList<int> lines; // LineNumber (FirstLineNumber for graphics 512) of each call
    };
    const Case cases[] = {
        {"btnLoadImage", KelvoOp::LoadLineData, false, IDYES, {1, 1, 2, 3}},
        {"btnLoadImage", KelvoOp::LoadLineData, false, IDNO, {1}},
        {"btnLoadImageEx", KelvoOp::LoadLineDataEx, false, IDYES, {1, 1, 2, 3}},
        {"btnLoadImageEx", KelvoOp::LoadLineDataEx, true, IDYES, {1, 3}}, // the next block
        {"btnLoadImageEx", KelvoOp::LoadLineDataEx, true, IDNO, {1}},
        {"btnLoadGraphics512", KelvoOp::LoadGraphics512, false, IDYES, {1, 1, 3}},
        {"btnLoadGraphics512", KelvoOp::LoadGraphics512, false, IDNO, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.blocks ? " blocks" : "") + (c.answer == IDYES ? " yes" : " no"));
        // Two rows a block: 40-byte rows for the block load, 2-byte ones for graphics 512.
        Scripted(c.blocks ? 90 : c.op == KelvoOp::LoadGraphics512 ? 16 : 256, c.blocks);
        // Only one failure is queued, so the calls after it succeed and exactly one question is
        // expected.
        device->SetResults(c.op, {51});
        device->SetResultText(51, QStringLiteral("Некорректный параметр"));
        // The answers belong to the fixture and outlive a case; without clearing, the count below
        // would include earlier dialogs.
        answers.Clear();
        answers.PushButton(c.answer);
        TfmPrintImage page;
        page.SetPicture(Picture(16, 3));
        Click(Button(page, c.button));
        QList<int> lines;
        for (const KelvoState &s : CallsOf(*device, c.op))
            lines.append(c.op == KelvoOp::LoadGraphics512 ? s.FirstLineNumber : s.LineNumber);
        EXPECT_EQ(lines, c.lines);
        ASSERT_EQ(answers.Count(), 1);
        const Dialogs::DialogRequest box = answers.Last();
        EXPECT_EQ(box.kind, Dialogs::DialogKind::MessageBox);
        EXPECT_EQ(box.text, QStringLiteral("Error 51: Некорректный параметр\n\rContinue?"));
        EXPECT_EQ(box.caption, ApplicationTitle());
        // The mask keeps only the button set, so an icon or default button in the flags does not
        // matter.
        EXPECT_EQ(box.flags & MB_TYPEMASK, unsigned(MB_YESNO));
        EXPECT_TRUE(page.ProgressBar->isHidden());
    }
}

TEST_F(PicturePageTest, BlockLoadBelowOneRowABlockIsRefusedBeforeSending)
{
    // A row for this load takes 40 bytes, and the command needs room for more than the row. The
    // page says so in one message, which names the limit, and sends nothing.
    Scripted(40, true);
    TfmPrintImage page;
    page.SetPicture(Picture(16, 3));
    Click(Button(page, "btnLoadImageEx"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadLineDataEx), 0);
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_TRUE(answers.Last().text.contains(QStringLiteral("40"))) << answers.Last().text.toStdString();
    EXPECT_TRUE(page.ProgressBar->isHidden());
}

TEST_F(PicturePageTest, WithoutAPictureTheLoadsAndConversionsDoNothing)
{
    Scripted();
    TfmPrintImage page;
    // A QImage with zero width is null whatever its height, so the page is given no picture here.
    page.SetPicture(QImage(0, 5, QImage::Format_RGB32));
    for (const char *name : {"btnMonochrome1", "btnMonochrome2", "btnLoadImage", "btnLoadImageEx", "btnWideLoad",
                             "btnLoadGraphics512"})
        Click(Button(page, name));
    // The sequence also logs property writes, so an empty one proves that the buttons returned
    // before touching the driver.
    EXPECT_EQ(device->Sequence(), QStringList());
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(PicturePageTest, WideLoadSendsThePictureInOneCommand)
{
    Scripted();
    TfmPrintImage page;
    page.seFirstLineNumber->setValue(3);
    const QImage picture = Picture(100, 5);
    page.SetPicture(picture);
    Click(Button(page, "btnWideLoad"));
    const QList<KelvoState> calls = CallsOf(*device, KelvoOp::WideLoadLineData);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].LineNumber, 3);
    // The five rows go as one string, and the spin value supplies the line where they start.
    EXPECT_EQ(Bytes(calls[0].LineData), GetImageData(picture, 0));
}

TEST_F(PicturePageTest, PrintButtonsWriteTheirPropertiesInOrder)
{
    Scripted();
    TfmPrintImage page; // no picture: they print what the device holds
    page.seFirstLineNumber->setValue(2);
    page.seLastLineNumber->setValue(9);
    page.edtVertScale->setValue(3);
    page.edtHorizScale->setValue(4);
    const QStringList flags = {"UseReceiptRibbon=true", "UseJournalRibbon=true", "UseSlipDocument=true",
                               "DelayedPrint=false", "UseSlipCheck=false"};
    const QStringList lines = {"FirstLineNumber=2", "LastLineNumber=9"};
    const QStringList scale = {"VertScale=3", "HorizScale=4"};
    struct Case
    {
        const char *button;
        QStringList sequence;
    };
    // Draw writes only the line range. DrawEx puts the ribbon flags before it, and the last two
    // also write both scales between the range and the call.
    const Case cases[] = {
        {"btnDraw", lines + QStringList{"Draw"}},
        {"btnDrawEx", flags + lines + QStringList{"DrawEx"}},
        {"btnDrawScale", flags + lines + scale + QStringList{"DrawScale"}},
        {"btnPrintGraphics512", flags + lines + scale + QStringList{"PrintGraphics512"}},
    };
    for (const Case &c : cases) {
        device->ClearLog();
        Click(Button(page, c.button));
        EXPECT_EQ(device->Sequence(), c.sequence) << c.button;
    }
}

TEST_F(PicturePageTest, OpeningABitmapSetsSizeAndLineRange)
{
    TfmPrintImage page;
    answers.PushFile(SaveBitmap(Picture(384, 120)));
    Click(Button(page, "btnOpen"));
    // value(0) yields a default request if no dialog was opened, so the checks fail instead of
    // reading outside the list.
    const Dialogs::DialogRequest open = answers.Requests().value(0);
    EXPECT_EQ(open.kind, Dialogs::DialogKind::OpenFile);
    EXPECT_EQ(open.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    EXPECT_EQ(open.initialDir, GetModFilePath());
    EXPECT_EQ(page.lblImageSize->text(), QStringLiteral("384x120"));
    EXPECT_EQ(page.seFirstLineNumber->value(), 1);
    EXPECT_EQ(page.seLastLineNumber->value(), 120);
    EXPECT_EQ(page.Picture().size(), QSize(384, 120));
}

TEST_F(PicturePageTest, OpeningFollowsTheFirstDrawableLineOrKeepsTheRangeOnFailure)
{
    Scripted();
    // Overrides the 1 set by Scripted. The last line is first + height - 1, here 5 + 8 - 1 = 12.
    device->SetModelParam(27, 5);
    TfmPrintImage page;
    answers.PushFile(SaveBitmap(Picture(10, 8)));
    Click(Button(page, "btnOpen"));
    EXPECT_EQ(page.seFirstLineNumber->value(), 5);
    EXPECT_EQ(page.seLastLineNumber->value(), 12);

    // Now the first drawable line cannot be read. The new picture is still taken and its size
    // shown, but the range of the earlier one stays.
    device->SetResults(KelvoOp::ReadModelParamValue, {51});
    answers.PushFile(SaveBitmap(Picture(30, 40), QStringLiteral("second.bmp")));
    Click(Button(page, "btnOpen"));
    EXPECT_EQ(page.lblImageSize->text(), QStringLiteral("30x40"));
    EXPECT_EQ(page.seFirstLineNumber->value(), 5);
    EXPECT_EQ(page.seLastLineNumber->value(), 12);
}

TEST_F(PicturePageTest, AFileThatIsNoBitmapIsReportedAndThePictureStays)
{
    TfmPrintImage page;
    page.SetPicture(Picture(10, 8));
    const QString path = dir.filePath(QStringLiteral("broken.bmp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes out, so the page finds the complete file.
    f.close();
    answers.PushFile(path);
    Click(Button(page, "btnOpen"));
    EXPECT_TRUE(answers.Last().text.contains(path)) << answers.Last().text.toStdString();
    EXPECT_EQ(page.Picture().size(), QSize(10, 8));

    // The second page holds just a file name, and a file that cannot be read as a bitmap must not
    // replace it.
    TfmPrintImage2 page2;
    page2.edtFileName->setText(QStringLiteral("kept.bmp"));
    answers.PushFile(path);
    Click(Button(page2, "btnOpen"));
    EXPECT_TRUE(answers.Last().text.contains(path));
    EXPECT_EQ(page2.edtFileName->text(), QStringLiteral("kept.bmp"));
}

TEST_F(PicturePageTest, AConvertedPictureLoadedAndDrawnPrintsItsDotRows)
{
    // Dark diagonals on a light field: the squared sums are 4800 and 158700, so the average lies
    // between them and just the dark pixels become dots.
    QImage gray(48, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 48; ++x)
            gray.setPixel(x, y, (x + y) % 5 == 0 ? qRgb(40, 40, 40) : qRgb(230, 230, 230));
    TfmPrintImage page;
    answers.PushFile(SaveBitmap(gray));
    Click(Button(page, "btnOpen"));
    Click(Button(page, "btnMonochrome1"));
    ASSERT_EQ(page.Picture().format(), QImage::Format_Mono);
    Click(Button(page, "btnLoadImage"));
    Register()->ClearPrintedLines();
    Click(Button(page, "btnDraw"));
    const QList<PrintedLine> printed = Register()->PrintedLines();
    ASSERT_EQ(printed.size(), 12);
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(printed[y].kind, PrintKind::Raster);
        EXPECT_EQ(printed[y].bytes, GetLineData(page.Picture(), y, 0, false)) << y;
    }
    // Both sides of the comparison above come from the page's own picture, so a blank conversion
    // would pass there; this rules it out.
    EXPECT_NE(printed[0].bytes, QByteArray(40, '\0'));
}

TEST_F(PicturePageTest, FileImageCopiesTheDriversLinesWhateverTheResult)
{
    TfmPrintImage2 page;
    page.edtFileName->setText(SaveBitmap(Picture(200, 30)));
    Click(Button(page, "btnLoadImage"));
    EXPECT_EQ(Driver().ResultCode, 0);
    EXPECT_EQ(page.seFirstLineNumber->value(), 1);
    EXPECT_EQ(page.seLastLineNumber->value(), 30);

    Scripted();
    // The call changes the line range and then fails. The page must show 4 and 7 all the same, as
    // it copies the driver's values without looking at the result.
    device->OnCall(KelvoOp::LoadImage, [](KelvoState &s) {
        s.FirstLineNumber = 4;
        s.LastLineNumber = 7;
        return -15;
    });
    page.chbShowProgress->setChecked(true);
    Click(Button(page, "btnLoadImage"));
    EXPECT_EQ(device->Sequence(), QStringList({"LineNumber=1", "ShowProgress=true", "CenterImage=true",
                                               "FileName=" + page.edtFileName->text(), "LoadImage"}));
    EXPECT_EQ(page.seFirstLineNumber->value(), 4);
    EXPECT_EQ(page.seLastLineNumber->value(), 7);
}

TEST_F(PicturePageTest, FileImageOfAMissingFileFailsWithAnErrorCode)
{
    TfmPrintImage2 page;
    // Starts away from the driver's value, so the 1 at the end can only come from copying it back.
    page.seFirstLineNumber->setValue(9);
    page.edtFileName->setText(dir.filePath(QStringLiteral("missing.bmp")));
    Click(Button(page, "btnLoadImage"));
    EXPECT_NE(Driver().ResultCode, 0);
    EXPECT_EQ(page.seFirstLineNumber->value(), 1); // the driver's value, left as it was
}

} // namespace
