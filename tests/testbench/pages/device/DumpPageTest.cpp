/*
 * Checks the page that downloads a memory dump from the device and the viewer that shows, saves
 * and compares it. A dump is requested first, which tells the number of blocks, and is then
 * fetched block by block, either by single clicks or by a worker that appends to the page's dump.
 * Tests use an emulated register for real data and a scripted device for exact call orders and
 * failures. Because the worker runs beside the test, results are read after WaitIdle, and data
 * shared with it is atomic or guarded by a gate.
 */
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

#include "shared/CodePages.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmReadDump.h"
#include "testbench/pages/device/WorkerGate.h"
#include "testbench/pages/device/fmuDump.h"
#include "testbench/program/PageTable.h"

namespace {

// The values count upwards and wrap after FFh, since each is cut to one byte. Blocks(100000, 1)
// relies on this.
QByteArray Bytes(int first, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(first + i));
    return b;
}

// Each block goes on where the one before it ended, so the joined blocks equal one run: Blocks(3,
// 10) gives the same bytes as Bytes(0, 30).
QList<QByteArray> Blocks(int count, int size)
{
    QList<QByteArray> blocks;
    for (int i = 0; i < count; ++i)
        blocks << Bytes(i * size, size);
    return blocks;
}

// The grid's rows as text: the offset, then the bytes, "-" for an empty cell.
QStringList GridRows(const QTableWidget &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            // A cell that was never filled has no item at all, so the pointer is checked before
            // its text is read.
            const QTableWidgetItem *item = grid.item(r, c);
            cells << (item ? item->text() : QStringLiteral("-"));
        }
        rows << cells.join(' ');
    }
    return rows;
}

class DumpPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes files
        // without a folder.
        ASSERT_TRUE(dir.isValid());
    }

    // A scripted device whose dump has these blocks; failures by block index.
    std::shared_ptr<ScriptedDevice> ScriptedDump(const QList<QByteArray> &blocks)
    {
        auto device = UseScriptedDevice();
        // The callbacks outlive this function, so they hold their own copy of the blocks.
        // DataBlockNumber means the block count in this answer and the number of the block, from
        // 1, in the answers to GetData.
        device->OnCall(KelvoOp::DampRequest, [blocks](KelvoState &s) {
            s.DataBlockNumber = int(blocks.size());
            return 0;
        });
        // The counter is shared, so copies of the callback go on with the same count, and atomic,
        // because a download calls it from the worker.
        auto next = std::make_shared<std::atomic<int>>(0);
        device->OnCall(KelvoOp::GetData, [blocks, next](KelvoState &s) {
            const int i = (*next)++;
            if (i >= blocks.size())
                return 8;
            s.DataBlock = AnsiToText(blocks.at(i));
            s.DataBlockNumber = i + 1;
            return 0;
        });
        return device;
    }

    // Opens the viewer from the page and returns its grid rows.
    static QStringList ViewerRows(TfmReadDump &page)
    {
        QStringList rows;
        // The handler has to be in place before the click, which does not come back until the
        // modal viewer closes. It copies the rows first and then closes the viewer itself.
        WhenModal([&](QWidget *w) {
            if (auto *viewer = qobject_cast<TfmDump *>(w)) {
                rows = GridRows(*viewer->Grid);
                viewer->close();
            }
        });
        Click(page.btnViewData);
        return rows;
    }

    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

// Eighteen bytes split into sixteen and two, and the blank also follows the last pair of a line.
// An empty block gives one empty line, not an empty list.
TEST_F(DumpPageTest, BlockLinesAreSixteenBytesWithABlankAfterEachPair)
{
    const struct
    {
        QByteArray block;
        QStringList lines;
    } cases[] = {
        {Bytes(0, 18), {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ", "10 11 "}},
        {Bytes(0xF0, 16), {"F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF "}},
        {QByteArray(), {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfmReadDump::BlockLines(c.block), c.lines);
}

// Step by step against the emulated register: the request tells the block
// count, each data request shows one block; a failing one leaves nothing.
TEST_F(DumpPageTest, StepByStepShowsOneBlockAtATime)
{
    Register()->SetDump(0, {Bytes(0, 18), QByteArray()});
    TfmReadDump page;
    page.Initialize();
    Click(page.btnDampRequest);
    EXPECT_EQ(page.edtBlockCount->text(), "2");
    Click(page.btnGetData);
    EXPECT_EQ(page.edtBlockNumber->text(), "1");
    EXPECT_EQ(Lines(page.Memo), QStringList({"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ", "10 11 "}));
    // The second block is empty, so the memo is blank although the read succeeded. The block
    // number 2 tells this apart from the failed third read, which clears the number as well.
    Click(page.btnGetData);
    EXPECT_EQ(page.edtBlockNumber->text(), "2");
    EXPECT_EQ(page.Memo->toPlainText(), "");
    Click(page.btnGetData);
    EXPECT_EQ(page.edtBlockNumber->text(), "");
    EXPECT_EQ(page.Memo->toPlainText(), "");
    Click(page.btnInterruptDataStream);
    Click(page.btnGetData);
    EXPECT_EQ(Driver().ResultCode, 8);

    // A code without a dump is refused and clears the count.
    page.cbDeviceCode->setCurrentIndex(3);
    Click(page.btnDampRequest);
    EXPECT_EQ(page.edtBlockCount->text(), "");
    EXPECT_FALSE(page.btnStop->isEnabled());
}

TEST_F(DumpPageTest, DeviceCodesAreTheTwelveEntries)
{
    TfmReadDump page;
    page.Initialize();
    ASSERT_EQ(page.cbDeviceCode->count(), 12);
    EXPECT_EQ(page.cbDeviceCode->currentIndex(), 0);
    EXPECT_EQ(page.cbDeviceCode->itemText(0), "00h Стационарная проверка ФП");
    EXPECT_EQ(page.cbDeviceCode->itemText(11), "86h Память программ КЯ");
    page.cbDeviceCode->setCurrentIndex(11);
    Click(page.btnDampRequest);
    Click(page.btnStart);
    // The last entry, 86h, is 134, and both buttons have to send it. The list is read without
    // waiting, so the request of btnStart must have gone out by the time its click returns.
    EXPECT_EQ(Register()->DumpRequests(), QList<int>({134, 134}));
}

// Whole downloads against the scripted device: what was sent after the
// request, the dump and the viewer's rows.
TEST_F(DumpPageTest, WholeDownloadCases)
{
    const QString none = QStringLiteral(" - - - - - - - - - - - - - - - -");
    const struct
    {
        const char *name;
        QList<QByteArray> blocks;
        QStringList sent;
        QStringList rows;
    } cases[] = {
        {"empty", {}, {"InterruptDataStream"}, {"000000" + none}},
        {"three of ten",
         Blocks(3, 10),
         {"GetData", "GetData", "GetData", "InterruptDataStream"},
         {"000000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
          "000010 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D - -"}},
    };
    for (const auto &c : cases) {
        auto device = ScriptedDump(c.blocks);
        TfmReadDump page;
        page.Initialize();
        Click(page.btnStart);
        ASSERT_TRUE(WaitIdle(page)) << c.name;
        QStringList ops = device->Operations();
        ASSERT_FALSE(ops.isEmpty());
        // The request is taken off the list, so what remains is the data traffic. A finished
        // download asks for exactly the announced blocks and then sends the interrupt, even when
        // there were none.
        EXPECT_EQ(ops.takeFirst(), "DampRequest") << c.name;
        EXPECT_EQ(ops, c.sent) << c.name;
        // The viewer divides the dump anew, whatever the block size was: 30 bytes make one row of
        // 16 and one of 14 with two empty cells. An empty dump still shows one row.
        EXPECT_EQ(page.Dump(), c.blocks.isEmpty() ? QByteArray() : Bytes(0, 30)) << c.name;
        EXPECT_EQ(ViewerRows(page), c.rows) << c.name;
        EXPECT_TRUE(answers.Texts().isEmpty()) << c.name;
        EXPECT_FALSE(page.ProgressBar->isVisible());
        EXPECT_TRUE(page.btnStart->isEnabled());
        EXPECT_FALSE(page.btnStop->isEnabled());
    }
}

// A stop after the fifth block: five or six blocks, no warning; until the
// completion the viewer, the save and a new download stay off.
TEST_F(DumpPageTest, StopKeepsTheBlocksSoFarAndWaitsForTheCompletion)
{
    auto device = ScriptedDump(Blocks(20, 4));
    WorkerGate gate;
    std::atomic<int> calls{0};
    auto blocks = Blocks(20, 4);
    device->OnCall(KelvoOp::GetData, [&](KelvoState &s) {
        const int i = calls++;
        // Index 5 is the sixth request. The worker is held inside it, so the stop is clicked while
        // a block is on its way.
        if (i == 5)
            gate.Pass();
        s.DataBlock = AnsiToText(blocks.at(i));
        return 0;
    });
    TfmReadDump page;
    page.Initialize();
    // A child widget does not count as visible while its window is hidden, so the page is shown
    // before the progress bar is checked.
    page.show();
    Click(page.btnStart);
    ASSERT_TRUE(gate.WaitArrival());
    EXPECT_TRUE(page.ProgressBar->isVisible());
    Click(page.btnStop);
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_FALSE(page.ProgressBar->isVisible());
    for (QPushButton *b : {page.btnViewData, page.btnSaveDump, page.btnStart, page.btnGetData})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    gate.Open();
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_TRUE(page.btnViewData->isEnabled());
    // The block that was held at the gate is still added after the stop, which makes six blocks of
    // 4 bytes, 24 in all.
    EXPECT_EQ(page.Dump().size() / 4, 6);
    EXPECT_EQ(page.Dump(), Bytes(0, 24));
    EXPECT_EQ(device->Operations().last(), "InterruptDataStream");
    EXPECT_TRUE(answers.Texts().isEmpty());
}

// A failing block keeps the bytes so far, sends no interrupt and warns; so
// does an exception in the worker.
TEST_F(DumpPageTest, FailuresKeepTheBytesAndWarn)
{
    const struct
    {
        bool exception;
        QString warning;
    } cases[] = {
        {false, "Ошибка 93: Таблица не определена\n\r"},
        {true, "Ошибка -1: Сбой чтения\n\r"},
    };
    for (const auto &c : cases) {
        auto device = UseScriptedDevice();
        device->OnCall(KelvoOp::DampRequest, [](KelvoState &s) {
            s.DataBlockNumber = 5;
            return 0;
        });
        auto calls = std::make_shared<std::atomic<int>>(0);
        const bool exception = c.exception;
        device->OnCall(KelvoOp::GetData, [calls, exception](KelvoState &s) {
            // The third request fails, by a result code or by an exception, so two blocks of three
            // bytes have arrived by then. The exception has to come out as error -1 with its own
            // text.
            if ((*calls)++ == 2) {
                if (exception)
                    throw Exception(QStringLiteral("Сбой чтения"));
                return 93;
            }
            s.DataBlock = AnsiToText(Bytes(1, 3));
            return 0;
        });
        device->SetResultText(93, "Таблица не определена");
        answers.Clear();
        TfmReadDump page;
        page.Initialize();
        Click(page.btnStart);
        ASSERT_TRUE(WaitIdle(page));
        EXPECT_EQ(page.Dump(), Bytes(1, 3) + Bytes(1, 3));
        EXPECT_EQ(device->CallCount(KelvoOp::InterruptDataStream), 0);
        EXPECT_EQ(answers.Texts(), QStringList({c.warning}));
        EXPECT_EQ(answers.Last().icon, Dialogs::DialogIcon::Warning);
        EXPECT_TRUE(page.btnStart->isEnabled());
    }
}

// Every byte value comes through the driver's text property unchanged; both
// saves write exactly the dump, and the comparison tells equal from changed.
TEST_F(DumpPageTest, AllByteValuesSurviveAndBothSavesMatch)
{
    Register()->SetDump(0, Blocks(2, 128));
    TfmReadDump page;
    page.Initialize();
    Click(page.btnStart);
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_EQ(page.Dump(), Bytes(0, 256));

    answers.PushFile(Path("page.bin"));
    Click(page.btnSaveDump);
    EXPECT_EQ(FileBytes(Path("page.bin")), Bytes(0, 256));

    QByteArray changed = Bytes(0, 256);
    // The length stays the same and one byte differs, so just a comparison of the contents can
    // find it. The shorter file below is the reverse case: its 255 bytes all match and the length
    // is what differs.
    changed[0x98] = 0;
    QFile f(Path("changed.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(changed);
    f.close();

    TfmDump viewer(&page);
    viewer.SetDump(page.Dump());
    answers.PushFile(Path("viewer.bin"));
    viewer.btnSave->click();
    EXPECT_EQ(FileBytes(Path("viewer.bin")), FileBytes(Path("page.bin")));
    QFile shorter(Path("shorter.bin"));
    ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
    shorter.write(Bytes(0, 255));
    shorter.close();
    for (const char *name : {"page.bin", "changed.bin", "shorter.bin"}) {
        answers.PushFile(Path(name));
        viewer.btnCompare->click();
    }
    const QList<Dialogs::DialogRequest> requests = answers.Requests();
    // Two saves and three comparisons ask for a file, one request each. Index 2 is therefore the
    // first comparison.
    ASSERT_GE(requests.size(), 5);
    EXPECT_EQ(requests.at(2).caption, "Выбрать эталонный файл");
    EXPECT_EQ(answers.Texts(), QStringList({"Прошивка совпадает с эталонной.", "Прошивка не совпадает с эталонной.",
                                            "Прошивка не совпадает с эталонной."}));
}

TEST_F(DumpPageTest, FilesThatCannotBeWrittenOrReadGiveAnErrorBox)
{
    TfmDump viewer;
    viewer.SetDump(Bytes(0, 4));
    // The folder does not exist, so the file cannot be created. The second name is fine as a path,
    // but no such file was written.
    answers.PushFile(Path("no-such-folder/dump.bin"));
    viewer.btnSave->click();
    answers.PushFile(Path("missing.bin"));
    viewer.btnCompare->click();
    const QStringList texts = answers.Texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(0).startsWith("Cannot create file")) << texts.at(0).toStdString();
    EXPECT_TRUE(texts.at(1).startsWith("Cannot open file")) << texts.at(1).toStdString();
}

TEST_F(DumpPageTest, ViewerGridHasSeventeenColumns)
{
    TfmDump viewer;
    ASSERT_EQ(viewer.Grid->columnCount(), 17);
    EXPECT_EQ(viewer.Grid->horizontalHeaderItem(1)->text(), "00");
    EXPECT_EQ(viewer.Grid->horizontalHeaderItem(16)->text(), "0F");
    // The longer dump goes in first and fills three rows. The second one has to remove the third
    // row and empty the cells after byte 10h, or old bytes would show up in the expected dashes.
    viewer.SetDump(Bytes(0, 40));
    viewer.SetDump(Bytes(0, 17));
    EXPECT_EQ(GridRows(*viewer.Grid),
              QStringList({"000000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
                           "000010 10 - - - - - - - - - - - - - - -"}));
}

// Destroying the page or closing the main window during a download stops it.
TEST_F(DumpPageTest, StopsWhenDestroyedOrClosed)
{
    // Many one-byte blocks and a time for each command keep the download running long enough to be
    // interrupted, which the checks of Running confirm.
    Register()->SetDump(0, Blocks(100000, 1));
    Register()->SetCommandTime(1);
    {
        auto *page = new TfmReadDump;
        page->Initialize();
        page->btnStart->click();
        ASSERT_TRUE(page->Running());
        // Deletes the page while its worker is busy, so the destructor has to end the download
        // before the members it uses are gone.
        delete page;
    }
    TfmMain main(PageTable());
    main.show();
    auto *page = main.Pages().PageByClass<TfmReadDump>();
    page->btnStart->click();
    ASSERT_TRUE(page->Running());
    main.close();
    EXPECT_FALSE(main.isVisible());
    // Closing hides the window but does not destroy it, as it lives until the end of the test, so
    // the page can still be asked. The download has to end without a warning.
    EXPECT_TRUE(WaitIdle(*page));
    EXPECT_TRUE(answers.Texts().isEmpty());
}

} // namespace
