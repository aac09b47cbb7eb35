// "Сформировать" on the emulated register: the worker's export, its progress
// on the page and the main window's close rule while it runs.

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "testbench/pages/fiscal-storage/PageFixture.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "support/kelvo/FilledStorage.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"
#include "testbench/program/PageTable.h"

namespace {

// Gives each test 200 stored documents and a temporary target, and lets Run() record the progress
// label during an export.
class ReadoutReportPageTest : public FiscalPageTest
{
protected:
    void SetUp() override
    {
        FiscalPageTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no export starts without a
        // folder to write to.
        ASSERT_TRUE(dir.isValid());
        // Has no extension: the export adds .fnc and .txt to it.
        base = dir.filePath("report");
        FillStorage(*Register(), Driver(), 200);
    }

    // The label's texts as the window thread saw them while the export ran.
    QStringList Run(TfmFNArchive &page)
    {
        // A timer with interval 0 fires on each pass of the event loop, so it samples the label
        // while the click is still being handled. Only changes are kept: 5 %, 5 %, 6 % is recorded
        // as 5 %, 6 %.
        QStringList seen;
        QTimer sampler;
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString text = page.lblPercent->text();
            if (seen.isEmpty() || seen.last() != text)
                seen << text;
        });
        sampler.start();
        // The file dialog opens inside the click, so its answer has to be queued first.
        answers.PushFile(base);
        Click(Button(page, "UploadArhiveFNbtn"));
        return seen;
    }

    QTemporaryDir dir;
    QString base;
};

TEST_F(ReadoutReportPageTest, ExportOfTwoHundredDocuments)
{
    TfmFNArchive page;
    page.show();
    const QStringList seen = Run(page);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QStringLiteral("100 %"));
    // Starting from -1 lets 0 % pass as the first value. The first sample is left out because it
    // may be the label's text from before the export.
    int previous = -1;
    for (const QString &text : seen.mid(1)) {
        ASSERT_TRUE(text.endsWith(QStringLiteral(" %"))) << text.toStdString();
        // Cuts off the space and the percent sign, so "45 %" becomes 45.
        const int value = text.chopped(2).toInt();
        EXPECT_GT(value, previous);
        previous = value;
    }
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Файл ") + base + QStringLiteral(".fnc успешно сформирован."));
    EXPECT_EQ(FileBytes(base + ".fnc"), Golden("emulated200.fnc", base));
    EXPECT_EQ(FileBytes(base + ".txt"), Golden("emulated200.txt", base));
}

TEST_F(ReadoutReportPageTest, ForcedFailureShowsWhatHappened)
{
    Register()->FailNext(KelvoOp::FNFindDocument, 2);
    TfmFNArchive page;
    page.show();
    Run(page);
    const QString text = answers.Texts().last();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Выгрузка остановлена на документе 1: "))) << text.toStdString();
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::MessageDlg);
    // The file begun before the failure stays on disk.
    EXPECT_TRUE(QFile::exists(base + ".fnc"));
}

TEST_F(ReadoutReportPageTest, ClosingTheMainWindowWaitsForTheWorker)
{
    TfmMain main(PageTable());
    main.show();
    auto *page = main.Pages().PageByClass<TfmFNArchive>();
    ASSERT_TRUE(page);
    bool closed = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The flag is set before close() so that later timer ticks don't ask again; the window
        // must then go away from this single request.
        if (!closed && page->lblPercent->text().endsWith(QStringLiteral(" %"))) {
            closed = true;
            main.close();
            EXPECT_TRUE(main.isVisible()) << "not while the worker runs";
        }
    });
    closer.start();
    answers.PushFile(base);
    Click(Button(*page, "UploadArhiveFNbtn"));
    EXPECT_TRUE(closed);
    // The refused close did not cut the export short.
    EXPECT_EQ(page->lblPercent->text(), QStringLiteral("100 %"));
    (void)QTest::qWaitFor([&] { return !main.isVisible(); }, 10000);
    // The wait above may take up to 10 seconds and its result is dropped; this line is what
    // reports a window still open.
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(answers.Texts().last(), QStringLiteral("Файл ") + base + QStringLiteral(".fnc успешно сформирован."));
}

} // namespace
