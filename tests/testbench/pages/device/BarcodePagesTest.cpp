/*
 * Tests the pages that print linear barcodes and raster lines. Tests of the printed result read
 * the emulated register's journal, shortened by Journal(); tests of order and failure read the
 * scripted device's log. A barcode print may be followed by a cut and by a black band of ten
 * lines, and which of these comes first depends on the page. Other tests cover the list of codes,
 * the run over all samples and the width limit of a black line.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "shared/CodePages.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintBarcode.h"
#include "testbench/pages/device/fmuPrintBarcodePrinter.h"
#include "testbench/pages/device/fmuPrintLine.h"

namespace {

// The journal as short entries: "barcode", "raster 72xFF", "feed 10", "cut", "text ...".
QStringList Journal(const QList<PrintedLine> &lines)
{
    // Repeats are dropped at the end wherever they stand, not just neighbours, so the result shows
    // the order of first appearances. Tests that care about quantity check the size of the raw
    // list as well.
    QStringList out;
    for (const PrintedLine &l : lines) {
        switch (l.kind) {
        case PrintKind::Text: out << "text " + l.text; break;
        case PrintKind::Barcode: out << "barcode " + QString::fromLatin1(l.bytes); break;
        case PrintKind::Barcode2D: out << "2d"; break;
        case PrintKind::Raster:
            // A line made up wholly of 0xFF is shortened to its length, so 72 black bytes read
            // "raster 72xFF"; other lines are spelled out in hex.
            out << (l.bytes == QByteArray(l.bytes.size(), char(0xFF))
                        ? QStringLiteral("raster %1xFF").arg(l.bytes.size())
                        : "raster " + QString::fromLatin1(l.bytes.toHex(' ')));
            break;
        case PrintKind::Feed: out << "feed " + l.text; break;
        case PrintKind::Cut: out << "cut " + l.text; break;
        default: out << "other " + l.text; break;
        }
    }
    out.removeDuplicates(); // ten equal band rows read as one
    return out;
}

// Sets the pause limit to 0 for each test and puts back -1 afterwards, before the base fixture is
// torn down, so that the setting does not leak into other tests.
class BarcodePageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        SetPauseLimit(0);
    }
    void TearDown() override
    {
        SetPauseLimit(-1);
        PageTest::TearDown();
    }
};

TEST_F(BarcodePageTest, BarcodeLinePrintsTheBandThenCuts)
{
    TfmPrintBarcode page;
    page.chbPrintMaxWidth->setChecked(true);
    page.edtBarcode->setText(QStringLiteral("4601234567893"));
    Click(Button(page, "btnPrintBarcodeLine"));
    const QList<PrintedLine> printed = Register()->PrintedLines();
    EXPECT_EQ(Journal(printed),
              QStringList({"barcode 4601234567893", "raster 72xFF", "feed 10", "cut partial"}));
    // One barcode, ten band lines, one feed and one cut; the shortened journal hides the ten.
    EXPECT_EQ(printed.size(), 1 + 10 + 2);
    EXPECT_EQ(printed[0].text, QStringLiteral("line type=0 width=2 height=100 align=0 text=0 swap=0"));
}

TEST_F(BarcodePageTest, PrinterBarcodeCutsThenPrintsTheBand)
{
    TfmPrintBarcodePrinter page;
    // List index 17 carries code 20, which is the type expected in the printed text below.
    page.cbBarcodeType->setCurrentIndex(17); // CODE32
    Click(Button(page, "btnPrintBarcode"));
    // The cut precedes the band here, the reverse of the barcode line page. The digits are the
    // page's initial text.
    EXPECT_EQ(Journal(Register()->PrintedLines()),
              QStringList({"barcode 12345678901234567890", "feed 10", "cut partial", "raster 72xFF"}));
    EXPECT_EQ(Register()->PrintedLines()[0].text, QStringLiteral("printer type=20 width=2 height=100 hri=0 font=0"));
}

TEST_F(BarcodePageTest, BarcodeButtonsWriteTheirPropertiesInOrder)
{
    auto device = UseScriptedDevice();
    TfmPrintBarcode page;
    // Without a cut, each sequence ends with its print operation.
    page.chbCutPaper->setChecked(false);
    page.cbBarcodeType->setCurrentIndex(5);
    page.cbBarcodeAlignment->setCurrentIndex(2);
    page.cbPrintBarcodeText->setCurrentIndex(3);
    page.seLineNumber->setValue(80);
    page.seFirstLineNumber->setValue(4);
    page.seBarWidth->setValue(3);
    page.edtBarcode->setText(QStringLiteral("123"));
    struct Case
    {
        const char *button;
        QStringList sequence;
    };
    // The line and graph buttons share these writes. The line one adds LineSwapBytes, the graph
    // one FirstLineNumber, and the EAN-13 button writes nothing but the barcode.
    const QStringList common = {"BarCode=123", "BarcodeType=5", "BarWidth=3", "BarcodeAlignment=2",
                                "PrintBarcodeText=3"};
    const Case cases[] = {
        {"btnPrintBarcodeLine", QStringList{"UseReceiptRibbon=true", "LineNumber=80"} + common +
                                    QStringList{"LineSwapBytes=false", "PrintBarcodeLine"}},
        {"btnPrintBarcodeGraph", QStringList{"UseReceiptRibbon=true", "LineNumber=80", "FirstLineNumber=4"} + common +
                                     QStringList{"PrintBarcodeGraph"}},
        {"btnPrintEAN13", {"BarCode=123", "PrintBarCode"}},
    };
    for (const Case &c : cases) {
        device->ClearLog();
        Click(Button(page, c.button));
        EXPECT_EQ(device->Sequence(), c.sequence) << c.button;
    }
}

TEST_F(BarcodePageTest, GraphicsBandLoadsTenLinesAndDrawsThem)
{
    auto device = UseScriptedDevice();
    TfmPrintBarcode page;
    page.chbCutPaper->setChecked(false);
    page.chbPrintMaxWidth->setChecked(true);
    Click(Button(page, "btnPrintBarcodeGraph"));
    QList<int> lines;
    // The log also holds the barcode print and the final Draw, so only the line loads are picked
    // out.
    for (const ScriptedCall &c : device->Calls())
        if (c.op == KelvoOp::LoadLineData) {
            lines << c.state.LineNumber;
            // LineData is text, so it is turned back into bytes first. Each line is 80 bytes here,
            // against the 72 of the printed band above.
            EXPECT_EQ(TextToAnsi(c.state.LineData), QByteArray(80, char(0xFF)));
        }
    EXPECT_EQ(lines, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const ScriptedCall draw = device->Calls().last();
    EXPECT_EQ(draw.op, KelvoOp::Draw);
    EXPECT_EQ(draw.state.FirstLineNumber, 1);
    EXPECT_EQ(draw.state.LastLineNumber, 10);
}

TEST_F(BarcodePageTest, FailedBarcodeSkipsBandAndCut)
{
    auto device = UseScriptedDevice();
    // The band is ticked and the cut is on by default, yet a failed barcode must end the job
    // before either. The page shows no message of its own.
    device->SetResults(KelvoOp::PrintBarcodeLine, {51});
    TfmPrintBarcode page;
    page.chbPrintMaxWidth->setChecked(true);
    Click(Button(page, "btnPrintBarcodeLine"));
    EXPECT_EQ(device->Operations(), QStringList({"PrintBarcodeLine"}));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(BarcodePageTest, PrintAllStopsWhereTheFirstFailureStands)
{
    auto device = UseScriptedDevice();
    // Two samples succeed and the third fails, so the log holds three rounds of two text lines and
    // one barcode, nine operations, and no feed, cut or band.
    device->SetResults(KelvoOp::PrintBarcodeUsingPrinter, {0, 0, 51});
    TfmPrintBarcodePrinter page;
    Click(Button(page, "btnPrintAll"));
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << "PrintString" << "PrintString" << "PrintBarcodeUsingPrinter";
    EXPECT_EQ(device->Operations(), expected);
    const QStringList seq = device->Sequence();
    // The common settings are written before the first sample.
    EXPECT_EQ(seq.mid(0, 4), QStringList({"LineNumber=100", "BarWidth=2", "HRIPosition=0", "FontType=0"}));
    EXPECT_TRUE(seq.contains(QStringLiteral("StringForPrinting=EAN13: ")));
    EXPECT_TRUE(seq.contains("StringForPrinting=" + QString(35, QLatin1Char('-'))));
}

TEST_F(BarcodePageTest, PrintAllPrintsEverySampleThenCutsAndBands)
{
    TfmPrintBarcodePrinter page;
    Click(Button(page, "btnPrintAll"));
    const QStringList journal = Journal(Register()->PrintedLines());
    // Guards the subtraction below and makes sure that something precedes the closing three
    // entries.
    ASSERT_GE(journal.size(), 4);
    EXPECT_EQ(journal.mid(journal.size() - 3), QStringList({"feed 10", "cut partial", "raster 72xFF"}));
    int barcodes = 0;
    for (const PrintedLine &l : Register()->PrintedLines())
        barcodes += l.kind == PrintKind::Barcode;
    // One sample fewer than the 18 entries in the page's list.
    EXPECT_EQ(barcodes, 17);
    EXPECT_TRUE(Register()->PrintedTexts().contains(QStringLiteral("GS1 DataBar Expanded Stacked: ")));
}

TEST_F(BarcodePageTest, PrinterSymbologiesListTheirCodes)
{
    TfmPrintBarcodePrinter page;
    ASSERT_EQ(page.cbBarcodeType->count(), 18);
    QList<int> codes;
    for (int i = 0; i < 18; ++i)
        codes << page.cbBarcodeType->itemData(i).toInt();
    // The codes skip 9, 18 and 19, so from index 9 on the index no longer equals the code: index 9
    // is 10 and index 17 is 20. Code must use the item data, not the index.
    EXPECT_EQ(codes, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 20}));
    EXPECT_EQ(page.cbBarcodeType->currentText(), QStringLiteral("UPC-A"));
}

TEST_F(BarcodePageTest, BlackLineKeepsWithinTheDevicesLimit)
{
    struct Case
    {
        int maxLineWidth, printWidth, bytes;
        bool printed;
    };
    // With a limit of 0 the print width decides: 384 / 8 = 48 bytes pass and 49 do not. A non-zero
    // limit wins over the width: 30 passes and 31 fails although 576 / 8 is 72. Zero bytes are
    // allowed and print three empty lines.
    const Case cases[] = {
        {0, 384, 48, true}, {0, 384, 49, false}, {30, 576, 30, true}, {30, 576, 31, false}, {0, 576, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("limit %1 width %2 bytes %3").arg(c.maxLineWidth).arg(c.printWidth).arg(c.bytes).toStdString());
        Register()->SetModelParam(55, c.maxLineWidth);
        Register()->SetPrintWidth(c.printWidth);
        // The register and the answers are shared by all cases, so both are emptied before each
        // one.
        Register()->ClearPrintedLines();
        answers.Clear();
        TfmPrintLine page;
        page.seByteCount->setValue(c.bytes);
        page.seLineCount->setValue(3);
        Click(Button(page, "btnPrintBlackLine"));
        const QList<PrintedLine> printed = Register()->PrintedLines();
        if (c.printed) {
            ASSERT_EQ(printed.size(), 3);
            EXPECT_EQ(printed[0].bytes, QByteArray(c.bytes, char(0xFF)));
            EXPECT_EQ(answers.Count(), 0);
        } else {
            EXPECT_TRUE(printed.isEmpty());
            EXPECT_EQ(answers.Texts(), QStringList({QStringLiteral("Неверная длина линии")}));
        }
    }
}

TEST_F(BarcodePageTest, BlackLineRefusedSendsNoPrintLine)
{
    auto device = UseScriptedDevice();
    // A limit of 0 makes the page ask for the print width as well, hence the second call expected
    // below.
    device->SetModelParam(55, 0);
    // The handler fills in the width as the device would and returns 0 for success. 384 dots make
    // 48 bytes, so the 49 set below is one too many.
    device->OnCall(KelvoOp::GetFontMetrics, [](KelvoState &s) {
        s.PrintWidth = 384;
        return 0;
    });
    TfmPrintLine page;
    page.seByteCount->setValue(49);
    Click(Button(page, "btnPrintBlackLine"));
    // Only the two queries went out; the refusal comes before any line is sent.
    EXPECT_EQ(device->Operations(), QStringList({"ReadModelParamValue", "GetFontMetrics"}));

    device->ClearLog();
    page.seByteCount->setValue(0);
    Click(Button(page, "btnPrintBlackLine"));
    // LineNumber=20 is the page's initial line count, which the test leaves alone.
    EXPECT_EQ(device->Sequence().mid(device->Sequence().size() - 3),
              QStringList({"LineData=", "LineNumber=20", "PrintLine"}));
}

TEST_F(BarcodePageTest, HexLineIsPrintedTheGivenNumberOfTimes)
{
    TfmPrintLine page;
    page.edtLineData->setText(QStringLiteral("01 80 FF"));
    page.seLineNumber->setValue(4);
    Click(Button(page, "btnPrintLine"));
    EXPECT_EQ(Journal(Register()->PrintedLines()), QStringList({"raster 01 80 ff"}));
    // The journal folds the four equal lines into one, so the count is checked on the raw list.
    EXPECT_EQ(Register()->PrintedLines().size(), 4);

    Register()->ClearPrintedLines();
    page.chbLineSwapBytes->setChecked(true);
    page.seLineNumber->setValue(1);
    Click(Button(page, "btnPrintLine"));
    // Bytes are swapped in pairs: 01 80 becomes 80 01, and the odd last FF stays in place.
    EXPECT_EQ(Journal(Register()->PrintedLines()), QStringList({"raster 80 01 ff"}));
}

} // namespace
