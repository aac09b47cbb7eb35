/*
 * Tests the document list page while its worker thread reads the storage and the window thread
 * goes on handling events. The page is stopped, destroyed, given a failing document, run beside
 * another page and paused by a modal dialog. Most of these use ScriptedStorage(), whose rows can
 * be worked out from the document number alone, so a lost, doubled or mixed-up record shows in the
 * comparison with SessionRow(). Its hook runs inside the FNFindDocument call, which lets a test
 * slow the reader or hold it at a chosen document.
 */
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/EventBus.h"
#include "support/kelvo/FilledStorage.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/fiscal-storage/FNDataFixture.h"
#include "testbench/pages/fiscal-storage/fmuDB.h"
#include "testbench/program/PageTable.h"

namespace {

using namespace std::chrono_literals;

// Waits on the worker's own thread, with a deadline, for what the test does.
bool WorkerWaits(const std::function<bool()> &done)
{
    // The deadline turns a stop that never comes into a false result after 20 seconds instead of a
    // hanging test. It sleeps without handling events, as this is not the window thread.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class FNDataWorkerTest : public FNDataTest
{
protected:
    // The scripted storage: count documents, each an open session whose
    // number, date and sign follow from its document number.
    std::shared_ptr<ScriptedDevice> ScriptedStorage(int count, std::function<void(int n)> during = {})
    {
        auto device = UseScriptedDevice();
        // The document count is reported through DocumentNumber, the same field that
        // FNFindDocument takes as its input.
        device->OnCall(KelvoOp::FNGetStatus, [count](KelvoState &s) {
            s.DocumentNumber = count;
            return 0;
        });
        // The hook is captured by value because the handler is still called after this function
        // has returned.
        device->OnCall(KelvoOp::FNFindDocument, [during](KelvoState &s) {
            const int n = s.DocumentNumber;
            // An empty std::function throws when called, and empty is the default here.
            if (during)
                during(n);
            s.DocumentType = 2;
            s.SessionNumber = n;
            s.Date = 45000 + n;
            s.Time = 0.5;
            s.FiscalSignAsString = QStringLiteral("FS%1").arg(n);
            return 0;
        });
        return device;
    }

    // The row the page should show for document n, built from the same formulas as the scripted
    // answer. For n = 1 the date value is 45001.5, shown as 16.03.2023 12:00:00.
    static QStringList SessionRow(int n)
    {
        return {QString::number(n), DateTime(45000 + n + 0.5), QStringLiteral("откр. смены №%1").arg(n),
                QStringLiteral("-"), QStringLiteral("FS%1").arg(n)};
    }

    static QString DateTime(double value)
    {
        return TDateTimeToDateTime(value).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
};

TEST_F(FNDataWorkerTest, WhileReadingTheButtonStopsAndTheLabelCounts)
{
    FillStorage(*Register(), Driver(), 200);
    Register()->SetCommandTime(2);
    TfmFNData page;
    StartReading(page, std::make_pair(1, 200));
    ASSERT_TRUE(page.InReadingState());
    const QRegularExpression progress(QStringLiteral("^Чтение ([0-9]+)/200$"));
    ASSERT_TRUE(WaitUntil([&] { return progress.match(page.lblDocs->text()).hasMatch(); }));
    EXPECT_EQ(page.btnUpdateDocuments->text(), QStringLiteral("Прервать"));
    EXPECT_TRUE(page.btnUpdateDocuments->isEnabled());
    EXPECT_FALSE(page.btnReadTLVDoc->isEnabled());
    EXPECT_FALSE(page.btnSave->isEnabled());

    Click(page.btnUpdateDocuments);
    ASSERT_TRUE(WaitUntil([&] { return !page.InReadingState(); }));
    const QList<QStringList> rows = Rows(page);
    ASSERT_FALSE(rows.isEmpty());
    // Fewer rows than asked for shows that the click stopped the reading and it did not simply
    // finish.
    EXPECT_LT(rows.size(), 200);
    // What was read before the stop is kept without gaps: row i holds document i + 1.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].first(), QString::number(i + 1));
    // After a stop the page still selects the first document and shows its text.
    EXPECT_EQ(page.lvDocuments->currentItem(), page.lvDocuments->topLevelItem(0));
    EXPECT_TRUE(page.Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
    EXPECT_EQ(page.btnUpdateDocuments->text(), QStringLiteral("Обновить список"));
    EXPECT_EQ(page.lblDocs->text(), QStringLiteral("Документы ФН:"));
    EXPECT_TRUE(AllButtonsEnabled(page));
}

// The worker is held inside document 5 until the page's destruction has set
// the stop flag: it must not start document 6, and the page must wait for it.
TEST_F(FNDataWorkerTest, DestroyingThePageStopsWaitsAndFreesTheReader)
{
    // These are atomic because the handler uses them on the worker's thread while the test reads
    // and sets them on the window thread.
    std::atomic<TfmFNData *> reading{nullptr};
    std::atomic<bool> atFive{false};
    std::atomic<bool> released{false};
    std::atomic<bool> fiveDone{false};
    auto device = ScriptedStorage(10000, [&](int n) {
        if (n != 5)
            return;
        atFive = true;
        // True only if the stop request was seen before the deadline. The page pointer must be
        // stored before the reading starts, or this would go through null.
        released = WorkerWaits([&] { return reading.load()->StopRequested(); });
        fiveDone = true;
    });
    auto page = std::make_unique<TfmFNData>();
    reading = page.get();
    StartReading(*page, std::make_pair(1, 10000));
    ASSERT_TRUE(WaitUntil([&] { return atFive.load(); }));
    // The destructor sets the stop flag, which releases document 5, and returns only after the
    // worker is done; the two checks below depend on that wait.
    page.reset();
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(fiveDone.load());
    EXPECT_EQ(device->CallCount(KelvoOp::FNFindDocument), 5);
    // Lets anything still queued for the destroyed page be handled before counting again.
    QCoreApplication::processEvents();
    EXPECT_EQ(device->CallCount(KelvoOp::FNFindDocument), 5);
    EXPECT_EQ(device->CallCount(KelvoOp::FNGetDocumentAsString), 0);
}

TEST_F(FNDataWorkerTest, FailureAtDocumentKLeavesTheDocumentsBefore)
{
    auto device = ScriptedStorage(50);
    // Fills in the fields even when it fails, so only the result code tells the page that document
    // 7 is no row. Documents 1 to 6 return 0, which gives six rows from seven calls.
    auto find = [](KelvoState &s) {
        const int n = s.DocumentNumber;
        s.DocumentType = 2;
        s.SessionNumber = n;
        s.Date = 45000 + n;
        s.Time = 0.5;
        s.FiscalSignAsString = QStringLiteral("FS%1").arg(n);
        return n < 7 ? 0 : 2;
    };
    device->OnCall(KelvoOp::FNFindDocument, find);
    device->SetResultText(2, QStringLiteral("Другое состояние ФН"));
    TfmMain main(PageTable());
    auto *page = main.Pages().PageByClass<TfmFNData>();
    ASSERT_TRUE(page);
    ReadList(*page, 1, 50);
    QList<QStringList> expected;
    for (int n = 1; n <= 6; ++n)
        expected << SessionRow(n);
    EXPECT_EQ(Rows(*page), expected);
    EXPECT_EQ(device->CallCount(KelvoOp::FNFindDocument), 7);
    EXPECT_TRUE(AllButtonsEnabled(*page));
    EXPECT_EQ(page->edtDocumentNumber->text(), QStringLiteral("1"));
}

// Another page's actions in a loop on the window thread while 500 documents
// are read: neither side's set-call-read sequence falls into the other's.
TEST_F(FNDataWorkerTest, ReadingBesideAnotherPagesActions)
{
    auto device = ScriptedStorage(500, [](int) { std::this_thread::sleep_for(100us); });
    // Uses DocumentNumber, SessionNumber and FiscalSignAsString just as FNFindDocument does, so a
    // sequence broken into by the other side would show an "FS" sign or a wrong number here.
    device->OnCall(KelvoOp::DBFindDocument, [](KelvoState &s) {
        const int n = s.DocumentNumber;
        std::this_thread::sleep_for(100us);
        s.FiscalSignAsString = QStringLiteral("DB%1").arg(n);
        s.SessionNumber = n;
        s.StringForPrinting = QStringLiteral("text %1").arg(n);
        // Odd numbers succeed and even ones fail, so the fields must be emptied and filled again
        // in turn; a leftover value would be noticed.
        return n % 2 ? 0 : 69;
    });
    device->SetResultText(69, QStringLiteral("Сумма оплаты меньше итога чека"));
    TfmMain main(PageTable());
    auto *page = main.Pages().PageByClass<TfmFNData>();
    auto *db = main.Pages().PageByClass<TfmDB>();
    ASSERT_TRUE(page && db);

    StartReading(*page, std::make_pair(1, 500));
    int during = 0;
    // Goes on as long as the reading does, but for at least 20 rounds and at most 2000.
    for (int m = 1; m <= 2000 && (page->InReadingState() || m <= 20); ++m) {
        during += page->InReadingState() ? 1 : 0;
        db->edtDocumentNumber->setText(QString::number(m));
        Click(db->btnDBFindDocument);
        const bool ok = m % 2 != 0;
        ASSERT_EQ(db->edtFiscalSign->text(), ok ? QStringLiteral("DB%1").arg(m) : QString()) << m;
        ASSERT_EQ(db->edtSessionNumber->text(), ok ? QString::number(m) : QString()) << m;
        ASSERT_EQ(db->Memo->toPlainText(), ok ? QStringLiteral("text %1").arg(m) : QString()) << m;
        ASSERT_EQ(main.edtResult->text(),
                  ok ? QStringLiteral("(0) Ошибок нет") : QStringLiteral("(69) Сумма оплаты меньше итога чека"))
            << m;
    }
    ASSERT_TRUE(WaitUntil([&] { return !page->InReadingState(); }));
    // Without some rounds that really overlapped the reading, the checks in the loop would prove
    // nothing.
    EXPECT_GT(during, 5);
    const QList<QStringList> rows = Rows(*page);
    ASSERT_EQ(rows.size(), 500);
    for (int n = 1; n <= 500; ++n)
        ASSERT_EQ(rows[n - 1], SessionRow(n)) << n;
}

// A page action with a modal dialog, like the scanner page's message.
class TModalPage : public TPage
{
public:
    // Must be set before Run(), which calls it without checking.
    std::function<void()> InDialog;

    void Run()
    {
        Action([this] {
            QDialog dialog(this);
            // exec() blocks, so the work is queued beforehand; it runs inside the dialog's own
            // event loop and then closes the dialog.
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                InDialog();
                dialog.accept();
            });
            dialog.exec();
            // A driver call after the dialog, still within the same action.
            Driver().FNGetStatus();
        });
    }
};

TEST_F(FNDataWorkerTest, ModalDialogInsideAnActionPausesTheReading)
{
    // At 300 microseconds or more for each document, 1500 documents take at least 450 ms, well
    // over the 150 ms window in the dialog.
    auto device = ScriptedStorage(1500, [](int) { std::this_thread::sleep_for(300us); });
    TfmFNData page;
    TModalPage other;
    int before = -1;
    bool steady = true;
    other.InDialog = [&] {
        before = device->CallCount(KelvoOp::FNFindDocument);
        // The reader would have read many documents in this time.
        QDeadlineTimer window(150);
        while (!window.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Once a differing count is seen, steady stays false, so a single document read during
            // the dialog fails the test.
            steady = steady && device->CallCount(KelvoOp::FNFindDocument) == before;
        }
    };
    StartReading(page, std::make_pair(1, 1500));
    ASSERT_TRUE(WaitUntil([&] { return device->CallCount(KelvoOp::FNFindDocument) >= 10; }));
    other.Run();
    // Stays -1 if the dialog's work never ran.
    ASSERT_GE(before, 10);
    EXPECT_LT(before, 1500);
    EXPECT_TRUE(steady);
    ASSERT_TRUE(WaitUntil([&] { return !page.InReadingState(); }));
    // The reading picks up again after the dialog and no document is lost.
    EXPECT_EQ(Rows(page).size(), 1500);
}

TEST_F(FNDataWorkerTest, ChannelDeliversNothingToAPageThatHasLeft)
{
    auto page = std::make_unique<TfmFNData>();
    auto stays = std::make_unique<TfmFNData>();
    // Shown as a reading would: the label follows the messages.
    TEventBus::Instance().Publish(QStringLiteral("ReadEvent"), QStringLiteral("3"));
    page.reset();
    TEventBus::Instance().Publish(QStringLiteral("ReadEvent"), QStringLiteral("4"));
    int delivered = 0;
    QObject probe;
    // Subscribed after "3" and "4" were published, so the probe should count only "5".
    const int id = TEventBus::Instance().Subscribe(QStringLiteral("ReadEvent"), &probe,
                                                   [&](const QString &) { ++delivered; });
    TEventBus::Instance().Publish(QStringLiteral("ReadEvent"), QStringLiteral("5"));
    EXPECT_TRUE(WaitUntil([&] { return delivered == 1; }));
    // A page that is not reading keeps its idle label whatever arrives.
    EXPECT_EQ(stays->lblDocs->text(), QStringLiteral("Документы ФН:"));
    // The bus outlives this test, while the callback refers to a local counter.
    TEventBus::Instance().Unsubscribe(id);
}

} // namespace
