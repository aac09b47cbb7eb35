/*
 * Tests the two pages that print 2D barcodes from a file or a typed string. Most tests use a
 * scripted device, whose log shows property writes and operations in order; one prints on the
 * emulated register to see the bytes arrive whole. The usual path is Open(), which queues a file
 * answer and clicks the open button, then a click on load or print, then a comparison of the log.
 * Tfm2DBarcode sends the file in numbered blocks before printing, while TfmPDF417 passes it whole
 * with the print call.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shared/VersionInfo.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmu2DBarcode.h"
#include "testbench/pages/device/fmuPDF417.h"

namespace {

// Supplies the input files. They live in a temporary directory that is removed together with the
// fixture.
class Barcode2DPageTest : public PageTest
{
protected:
    // Each call makes a new file, data1.bin, data2.bin and so on, so an earlier one is not
    // overwritten. The QFile destructor flushes and closes it on return, before a page reads it.
    QString WriteFile(const QByteArray &data)
    {
        const QString path = dir.filePath(QStringLiteral("data%1.bin").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // Bytes run 1, 38, 75 and so on, modulo 256. As 37 is odd, a value repeats only after 256
    // bytes, so a swapped or repeated 64-byte block shows up: block 0 starts with 1, block 1 with
    // 65.
    static QByteArray Data(int size)
    {
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 37 + 1);
        return data;
    }

    // The file name has to be queued before the click, because the dialog is answered while the
    // click is being handled.
    void Open(QWidget &page, const QByteArray &data)
    {
        answers.PushFile(WriteFile(data));
        Click(Button(page, "btnOpenFile"));
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(Barcode2DPageTest, FileLoadsIn64ByteBlocks)
{
    struct Case
    {
        int size;
        QList<int> blockSizes;
    };
    // 130 leaves a short last block of 2, 128 divides evenly and must not add an empty block, and
    // 1 is a single short block.
    const Case cases[] = {{130, {64, 64, 2}}, {128, {64, 64}}, {1, {1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        auto device = UseScriptedDevice();
        Tfm2DBarcode page;
        // A non-zero start, so that the 0 expected at the end proves that a successful load resets
        // it.
        page.seStartBlockNumber->setValue(7);
        const QByteArray data = Data(c.size);
        Open(page, data);
        EXPECT_EQ(page.edtStatus->text(), QStringLiteral("Файл открыт, длина %1 байт").arg(c.size));
        Click(Button(page, "btnLoadData"));
        QList<int> numbers, sizes;
        QByteArray loaded;
        for (const ScriptedCall &call : device->Calls()) {
            // Also proves that loading issues no other operation.
            ASSERT_EQ(call.op, KelvoOp::LoadBlockData);
            EXPECT_EQ(call.state.BlockType, 0);
            numbers << call.state.BlockNumber;
            const QByteArray hex = call.state.BlockDataHex.toLatin1();
            EXPECT_TRUE(hex.endsWith(' '));
            // Each byte takes three characters, two digits and a blank, so length / 3 is the byte
            // count. fromHex() skips the blanks.
            sizes << int(hex.size() / 3);
            loaded += QByteArray::fromHex(hex);
        }
        QList<int> expectedNumbers;
        for (int i = 0; i < c.blockSizes.size(); ++i)
            expectedNumbers << i;
        EXPECT_EQ(numbers, expectedNumbers);
        EXPECT_EQ(sizes, c.blockSizes);
        EXPECT_EQ(loaded, data);
        EXPECT_EQ(page.seBarcodeDataLength->value(), c.size);
        EXPECT_EQ(page.seStartBlockNumber->value(), 0);
    }
}

TEST_F(Barcode2DPageTest, BlockTextHasABlankAfterEveryPair)
{
    auto device = UseScriptedDevice();
    Tfm2DBarcode page;
    Open(page, QByteArray("\x01\xAB", 2));
    Click(Button(page, "btnLoadData"));
    ASSERT_EQ(device->Calls().size(), 1);
    EXPECT_EQ(device->Calls()[0].state.BlockDataHex, QStringLiteral("01 AB "));
}

TEST_F(Barcode2DPageTest, FailedBlockLeavesLengthAndStartBlock)
{
    auto device = UseScriptedDevice();
    // The first block succeeds and the second fails with 51. The 200 bytes would need four blocks,
    // so two calls mean that loading stopped at the failure, and the 3 and 9 set below stay as
    // they were.
    device->SetResults(KelvoOp::LoadBlockData, {0, 51});
    Tfm2DBarcode page;
    page.seStartBlockNumber->setValue(3);
    page.seBarcodeDataLength->setValue(9);
    Open(page, Data(200));
    Click(Button(page, "btnLoadData"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockData), 2);
    EXPECT_EQ(page.seStartBlockNumber->value(), 3);
    EXPECT_EQ(page.seBarcodeDataLength->value(), 9);
}

TEST_F(Barcode2DPageTest, DataLongerThanTheLengthFieldIsRefusedBeforeSending)
{
    auto device = UseScriptedDevice();
    Tfm2DBarcode page;
    // One byte more than 65535. The refusal names the size and comes before the first block, so
    // the device never holds part of the data.
    Open(page, Data(65536));
    Click(Button(page, "btnLoadData"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockData), 0);
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts()[0].contains(QStringLiteral("65536")));
    EXPECT_EQ(page.seBarcodeDataLength->value(), 0);
}

TEST_F(Barcode2DPageTest, UnreadableFileKeepsThePreviousData)
{
    Tfm2DBarcode page;
    Open(page, Data(10));
    // A path that was never written, so opening fails after the user has chosen a file. The page
    // keeps both the old bytes and the old status text.
    answers.PushFile(dir.filePath(QStringLiteral("missing.bin")));
    Click(Button(page, "btnOpenFile"));
    EXPECT_EQ(page.Data(), Data(10));
    EXPECT_EQ(page.edtStatus->text(), QStringLiteral("Файл открыт, длина 10 байт"));
    ASSERT_FALSE(answers.Texts().isEmpty());
    EXPECT_TRUE(answers.Texts().last().contains(QStringLiteral("missing.bin")));
    // The first request belongs to the successful open. value(0) gives a default request instead
    // of failing when there is none.
    const Dialogs::DialogRequest open = answers.Requests().value(0);
    EXPECT_EQ(open.filter, QString());
    EXPECT_EQ(open.initialDir, GetModFilePath());
}

TEST_F(Barcode2DPageTest, SymbologyChoiceSetsCodeAndCaptions)
{
    auto device = UseScriptedDevice();
    Tfm2DBarcode page;
    page.show();
    struct Case
    {
        int index, code;
        const char *first, *fifth;
    };
    // The last row shows that the code is not the list index: index 4 sends 131. It shares its
    // captions with index 3.
    const Case cases[] = {
        {0, 0, "Количество столбцов:", "Ур. коррекц. ошибок:"},
        {1, 1, "Схема кодирования:", "Не используется"},
        {2, 2, "Схема кодирования:", "Ур. коррекц. ошибок:"},
        {3, 3, "Версия, 0=авто:", "Ур. коррекц. ошибок, 0-3:"},
        {4, 131, "Версия, 0=авто:", "Ур. коррекц. ошибок, 0-3:"},
    };
    for (const Case &c : cases) {
        page.cbBarcodeType->setCurrentIndex(c.index);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the test emits it.
        emit page.cbBarcodeType->activated(c.index);
        EXPECT_EQ(page.lblBarcodeParameter[0]->text(), QString::fromUtf8(c.first));
        EXPECT_EQ(page.lblBarcodeParameter[4]->text(), QString::fromUtf8(c.fifth));
        device->ClearLog();
        Click(Button(page, "btnPrintString"));
        // Entry 0 is the BarCode write, entry 1 the type.
        EXPECT_EQ(device->Sequence().value(1), QStringLiteral("BarcodeType=%1").arg(c.code));
    }
    EXPECT_EQ(page.lblBarcodeParameter[2]->text(), QStringLiteral("Размер точки, 3-8:"));
}

TEST_F(Barcode2DPageTest, PrintsWriteTheCommonParametersInOrder)
{
    auto device = UseScriptedDevice();
    Tfm2DBarcode page;
    page.seBarcodeDataLength->setValue(130);
    page.cbBarcodeAlignment->setCurrentIndex(1);
    page.chbCutPaper->setChecked(true);
    // Both print buttons write this block, in this order, just before the print operation.
    const QStringList common = {"BarcodeType=0",       "BarcodeStartBlockNumber=0", "BarcodeParameter1=0",
                                "BarcodeParameter2=0", "BarcodeParameter3=6",       "BarcodeParameter4=0",
                                "BarcodeParameter5=2", "BarcodeAlignment=1",        "DelayedPrint=false"};
    const QStringList cut = {"UseJournalRibbon=false", "UseReceiptRibbon=true", "UseSlipDocument=false",
                             "StringQuantity=10",      "FeedDocument",          "CutType=true",
                             "CutCheck"};
    Click(Button(page, "btnPrintFile"));
    // BarcodeType comes twice: once ahead of the data length and again as the first common
    // parameter.
    EXPECT_EQ(device->Sequence(),
              QStringList({"BarcodeType=0", "BarcodeDataLength=130"}) + common + QStringList{"Print2DBarcode"} + cut);

    device->ClearLog();
    device->SetResults(KelvoOp::LoadAndPrint2DBarcode, {51}); // not examined: the cut follows
    page.edtBarcode->setText(QStringLiteral("abc"));
    Click(Button(page, "btnPrintString"));
    EXPECT_EQ(device->Sequence(), QStringList{"BarCode=abc"} + common + QStringList{"LoadAndPrint2DBarcode"} + cut);

    device->ClearLog();
    // Here the result does matter: after a failed Print2DBarcode there is no feed and no cut.
    // Operations() leaves out the property writes that Sequence() includes.
    device->SetResults(KelvoOp::Print2DBarcode, {51});
    Click(Button(page, "btnPrintFile"));
    EXPECT_EQ(device->Operations(), QStringList({"Print2DBarcode"}));
}

TEST_F(Barcode2DPageTest, LoadedFilePrintsOnTheEmulatedRegister)
{
    Tfm2DBarcode page;
    const QByteArray data = Data(130);
    Open(page, data);
    Click(Button(page, "btnLoadData"));
    Click(Button(page, "btnPrintFile"));
    const QList<PrintedLine> printed = Register()->PrintedLines();
    // The cut box is left alone, so the barcode is the only entry, and its 130 bytes, sent as
    // three blocks, come back joined.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].kind, PrintKind::Barcode2D);
    EXPECT_EQ(printed[0].bytes, data);
    EXPECT_EQ(printed[0].text, QStringLiteral("type=0 p=0,0,6,0,2 align=0"));
}

TEST_F(Barcode2DPageTest, PDF417SendsTheWholeFileAndItsParameters)
{
    auto device = UseScriptedDevice();
    TfmPDF417 page;
    // The explicit length keeps the final zero byte, which a plain C string would lose.
    Open(page, QByteArray("\x01\xAB\x00", 3));
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(device->Sequence(),
              QStringList({"BarcodeType=0", "BlockDataHex=01 AB 00 ", "BarcodeParameter1=0", "BarcodeParameter2=0",
                           "BarcodeParameter3=3", "BarcodeParameter4=3", "BarcodeParameter5=0", "BarcodeAlignment=0",
                           "LoadAndPrint2DBarcode", "UseJournalRibbon=false", "UseReceiptRibbon=true",
                           "UseSlipDocument=false", "StringQuantity=10", "FeedDocument", "CutType=true",
                           "CutCheck"}));

    device->ClearLog();
    // The column index is sent as it is, but the other two lists start at 2: index 6 gives 8 and
    // index 0 gives 2.
    page.cbColumnCount->setCurrentIndex(30);
    page.cbModuleWidth->setCurrentIndex(6);
    page.cbSymbolHeight->setCurrentIndex(0);
    device->SetResults(KelvoOp::LoadAndPrint2DBarcode, {51});
    Click(Button(page, "btnPrint"));
    const QStringList seq = device->Sequence();
    // Skips the type and the data to compare only the four parameters.
    EXPECT_EQ(seq.mid(2, 4), QStringList({"BarcodeParameter1=30", "BarcodeParameter2=0", "BarcodeParameter3=8",
                                          "BarcodeParameter4=2"}));
    EXPECT_EQ(seq.last(), QStringLiteral("LoadAndPrint2DBarcode")); // no cut after a failure

    device->ClearLog();
    Click(Button(page, "btnCut"));
    EXPECT_EQ(device->Operations(), QStringList({"FeedDocument", "CutCheck"}));
}

TEST_F(Barcode2DPageTest, PDF417WithoutAFileSendsEmptyData)
{
    auto device = UseScriptedDevice();
    TfmPDF417 page;
    EXPECT_EQ(page.edtStatus->text(), QStringLiteral("Файл не открыт"));
    Click(Button(page, "btnPrint"));
    // Printing without a file is not refused; the page writes an empty string and goes on.
    EXPECT_EQ(device->Sequence().value(1), QStringLiteral("BlockDataHex="));
}

} // namespace
