/*
 * Drives the pages for document headers, attributes, paper operations and the print buffer.
 * Scripted devices show which properties a button writes, in what order, and how the page treats a
 * failure; the emulated register shows what gets printed and buffered. The buffer tests also stop
 * a long read midway, by the Stop button or by closing the main window. They do this from FOnLine,
 * which runs inside the driver call for a line, so the page is still in its loop at that moment.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "testbench/frame/PageLoop.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintAttribute.h"
#include "testbench/pages/device/fmuPrintBuffer.h"
#include "testbench/pages/device/fmuPrintHeader.h"
#include "testbench/pages/device/fmuPrintOperations.h"
#include "testbench/program/PageTable.h"

#include <QPlainTextEdit>

namespace {

// Each button's writes and its one call, whatever the result.
TEST_F(PageTest, DocumentAndOperationButtonsWriteTheirPropertiesInOrder)
{
    auto device = UseScriptedDevice();
    TfmPrintHeader header;
    TfmPrintAttribute attribute;
    TfmPrintOperations operations;
    header.seDocumentNumber->setValue(17);
    header.chkFinishDocumentMode->setChecked(false);
    attribute.seAttributeNumber->setValue(9);
    // The memo's single line feed must reach the driver as a carriage return and line feed, as the
    // expected sequence shows.
    attribute.memAttribute->setPlainText("a\nb");
    operations.seStringQuantity->setValue(3);
    operations.chbUseJournalRibbon2->setChecked(false);
    operations.sePeriod->setValue(5);
    operations.cbJrnOperationType->setCurrentIndex(1);
    const struct
    {
        QWidget *page;
        const char *button;
        QStringList sequence;
    } cases[] = {
        {&header, "btnPrintCliche", {"PrintCliche"}},
        {&header, "btnPrintTrailer", {"PrintTrailer"}},
        {&header, "btnFinishDocument", {"FinishDocumentMode=0", "FinishDocument"}},
        {&attribute, "btnPrintAttribute", {"AttributeNumber=9", "AttributeValue=a\r\nb", "PrintAttribute"}},
        {&operations, "btnFeedDocument",
         {"UseReceiptRibbon=true", "UseJournalRibbon=false", "UseSlipDocument=false", "StringQuantity=3", "FeedDocument"}},
        {&operations, "btnTest", {"RunningPeriod=5", "Test"}},
        {&operations, "btnInterruptTest", {"InterruptTest"}},
        {&operations, "btnCutCheck", {"CutType=false", "CutCheck"}}, // "полная"
        {&operations, "btnContinuePrint", {"ContinuePrint"}},
        {&operations, "btnJournalOperation", {"OperationType=1", "JournalOperation"}},
    };
    for (const auto &c : cases) {
        device->ClearLog();
        // The last entry of a sequence is the operation itself, so its name finds the call that
        // has to fail. The full sequence and code 80 are expected even so.
        device->SetDefaultResult(KelvoOpByName(c.sequence.last()).value(), 80);
        Click(Button(*c.page, c.button));
        EXPECT_EQ(device->Sequence(), c.sequence) << c.button;
        EXPECT_EQ(int(Driver().ResultCode), 80) << c.button;
    }
    // Repeats the two buttons with the opposite choice, so both values of FinishDocumentMode and
    // CutType are seen.
    header.chkFinishDocumentMode->setChecked(true);
    operations.cbCutType->setCurrentIndex(1);
    device->ClearLog();
    Click(Button(header, "btnFinishDocument"));
    Click(Button(operations, "btnCutCheck"));
    EXPECT_EQ(device->Sequence(), QStringList({"FinishDocumentMode=1", "FinishDocument", "CutType=true", "CutCheck"}));
}

TEST_F(PageTest, TitleFillsTheDocumentNumberOnlyOnSuccess)
{
    auto device = UseScriptedDevice();
    TfmPrintHeader page;
    page.seDocumentNumber->setValue(4);
    device->OnCall(KelvoOp::PrintDocumentTitle, [](KelvoState &s) {
        s.OpenDocumentNumber = 123;
        return 0;
    });
    Click(Button(page, "btnPrintDocumentTitle"));
    EXPECT_EQ(device->Sequence(),
              QStringList({"DocumentNumber=4", "DocumentName=Заголовок документа", "PrintDocumentTitle"}));
    EXPECT_EQ(page.edtOpenDocumentNumber->text(), "123");
    // This result takes the place of the handler's 0. The page must then empty the field rather
    // than leave 123 from the earlier title.
    device->SetResults(KelvoOp::PrintDocumentTitle, {115});
    Click(Button(page, "btnPrintDocumentTitle"));
    EXPECT_EQ(page.edtOpenDocumentNumber->text(), "");
    EXPECT_TRUE(page.edtOpenDocumentNumber->isReadOnly());
}

TEST_F(PageTest, AllAttributesAreSentWhateverTheirResults)
{
    auto device = UseScriptedDevice();
    TfmPrintAttribute page;
    // The first and third calls fail, and the page has to carry on through all numbers from 0 to
    // 255.
    device->SetResults(KelvoOp::PrintAttribute, {51, 0, 51});
    Click(Button(page, "btnPrintAttributes"));
    const QList<ScriptedCall> calls = device->Calls();
    ASSERT_EQ(calls.size(), 256);
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(calls[n].op, KelvoOp::PrintAttribute);
        EXPECT_EQ(calls[n].state.AttributeNumber, n);
        // The value sent is one space, not an empty string.
        EXPECT_EQ(calls[n].state.AttributeValue, " ");
    }
}

TEST_F(PageTest, EmulatedRegisterJournalsTitlesAttributesFeedsAndCuts)
{
    TfmPrintHeader header;
    TfmPrintAttribute attribute;
    TfmPrintOperations operations;
    header.seDocumentNumber->setValue(7);
    Click(Button(header, "btnPrintDocumentTitle"));
    EXPECT_EQ(header.edtOpenDocumentNumber->text(), "1");
    Click(Button(header, "btnPrintCliche"));
    Click(Button(header, "btnFinishDocument")); // with the advertising text
    Click(Button(attribute, "btnPrintAttribute"));
    operations.seStringQuantity->setValue(2);
    Click(Button(operations, "btnFeedDocument"));
    operations.cbCutType->setCurrentIndex(1);
    Click(Button(operations, "btnCutCheck"));
    Click(Button(operations, "btnTest"));
    EXPECT_TRUE(Register()->TestRunning());
    Click(Button(operations, "btnInterruptTest"));
    EXPECT_FALSE(Register()->TestRunning());
    Click(Button(operations, "btnContinuePrint")); // nothing waits for it
    EXPECT_EQ(int(Driver().ResultCode), 114);

    const QList<PrintedLine> lines = Register()->PrintedLines();
    QStringList kinds;
    // Kind and text are joined into one string, so a single list comparison checks both and their
    // order.
    for (const PrintedLine &l : lines)
        kinds.append(QString::number(int(l.kind)) + ":" + l.text);
    auto k = [](PrintKind kind, const QString &text) { return QString::number(int(kind)) + ":" + text; };
    EXPECT_EQ(kinds, QStringList({k(PrintKind::Title, "Заголовок документа №0007"),
                                  k(PrintKind::Cliche, "ООО \"Эмулятор\""),
                                  k(PrintKind::Cliche, "г. Москва, ул. Тестовая, д. 1"),
                                  k(PrintKind::Trailer, "СПАСИБО ЗА ПОКУПКУ"), k(PrintKind::Attribute, "test1"),
                                  k(PrintKind::Feed, "2"), k(PrintKind::Cut, "partial"),
                                  k(PrintKind::Test, "ТЕХНОЛОГИЧЕСКИЙ ПРОГОН 1 МИН")}));
    // Index 4 is the attribute line and index 5 the feed. The feed carries the receipt and journal
    // flags because those ribbons are ticked on the page by default.
    EXPECT_EQ(lines[4].number, 1);
    EXPECT_EQ(lines[5].flags, unsigned(pfReceipt | pfJournal));

    // The control tape: what went on the journal ribbon, then cleared.
    Click(Button(operations, "btnJournalOperation"));
    // Eight lines were listed above, yet the slice from index 6 holds just the new text:
    // PrintedTexts does not have an entry for every printed line, so its indexes differ from those
    // of PrintedLines.
    EXPECT_EQ(Register()->PrintedTexts().mid(6), QStringList({"КОНТРОЛЬНАЯ ЛЕНТА"}));
    // A period of zero is refused with 51, while the run above used the page's default of one
    // minute.
    operations.sePeriod->setValue(0);
    Click(Button(operations, "btnTest"));
    EXPECT_EQ(int(Driver().ResultCode), 51);
}

class PrintBufferPageTest : public PageTest
{
protected:
    // The memo starts with a known text, so a test can tell a button that cleared it from one that
    // left it alone.
    QStringList Run(const char *button)
    {
        page.Memo->setPlainText("old");
        Click(Button(page, button));
        return Lines(page.Memo);
    }

    // A scripted buffer of count lines "L<i>".
    std::shared_ptr<ScriptedDevice> Buffer(int count)
    {
        auto device = UseScriptedDevice();
        // count is captured by value because the handler runs long after Buffer has returned. Half
        // the lines are reported as printed, so the two numbers differ: 12 and 6.
        device->OnCall(KelvoOp::ReadPrintBufferLineNumber, [count](KelvoState &s) {
            s.PrintBufferLineNumber = count;
            s.LineNumber = count / 2;
            return 0;
        });
        // Capturing this means FOnLine is looked up at every read, so a test may set it after
        // calling Buffer. It runs once the line's text is in place.
        device->OnCall(KelvoOp::ReadPrintBufferLine, [this](KelvoState &s) {
            s.StringForPrinting = QStringLiteral("L%1").arg(s.LineNumber);
            if (FOnLine)
                FOnLine(s);
            return 0;
        });
        return device;
    }

    TfmPrintBuffer page;
    // Runs within each scripted line read while the page waits for the result; it may stay empty.
    std::function<void(KelvoState &)> FOnLine;
};

TEST_F(PrintBufferPageTest, LineCountsAndOneLine)
{
    auto device = Buffer(12);
    EXPECT_EQ(Run("btnReadPrintBufferLineNumber"),
              QStringList({"Количество строк в буфере печати : 12", "Количество напечатаных строк : 6"}));
    page.seLineNumber->setValue(3);
    page.cbPrintBufferFormat->setCurrentIndex(1);
    // Drops the calls of the count button, so the sequence below belongs to the single line read.
    device->ClearLog();
    EXPECT_EQ(Run("btnReadPrintBufferLine"), QStringList({"L3"}));
    EXPECT_EQ(device->Sequence(), QStringList({"LineNumber=3", "PrintBufferFormat=1", "ReadPrintBufferLine"}));
    // A failed read still clears the memo: neither the old text nor a line remains.
    device->SetResults(KelvoOp::ReadPrintBufferLine, {51});
    EXPECT_EQ(Run("btnReadPrintBufferLine"), QStringList());
    EXPECT_EQ(Run("btnClear"), QStringList());
}

TEST_F(PrintBufferPageTest, WholeBufferNumbersItsLinesWithThreeDigitsAtLeast)
{
    // Indexes start at 0, so 1001 lines end with 1000. That shows three digits to be a minimum and
    // not a cut.
    auto device = Buffer(1001);
    const QStringList lines = Run("btnReadPrintBuffer");
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(device->Calls().first().written.first().second, 2); // "Все символы" by default
    EXPECT_EQ(lines[0], "000: L0");
    EXPECT_EQ(lines[7], "007: L7");
    EXPECT_EQ(lines[123], "123: L123");
    EXPECT_EQ(lines[1000], "1000: L1000");
    EXPECT_FALSE(page.btnStop->isEnabled());

    Buffer(0);
    EXPECT_EQ(Run("btnReadPrintBuffer"), QStringList());
}

TEST_F(PrintBufferPageTest, WholeBufferEndsSilentlyOnAFailureAndWithTheMarkWhenStopped)
{
    auto device = Buffer(10);
    // The third read fails, and the lines read before it stay in the memo. No mark is added, which
    // sets a failure apart from a stop by the user.
    device->SetResults(KelvoOp::ReadPrintBufferLine, {0, 0, 51});
    EXPECT_EQ(Run("btnReadPrintBuffer"), QStringList({"000: L0", "001: L1"}));
    EXPECT_EQ(int(Driver().ResultCode), 51);

    bool stopEnabled = false;
    FOnLine = [&](KelvoState &s) {
        if (s.LineNumber == 1) {
            stopEnabled = page.btnStop->isEnabled();
            Click(page.btnStop);
        }
    };
    EXPECT_EQ(Run("btnReadPrintBuffer"), QStringList({"000: L0", "001: L1", "<Прервано пользователем>"}));
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(page.btnStop->isEnabled());
    // When clearing the buffer fails, the memo is not touched and keeps its old text.
    device->SetResults(KelvoOp::ClearPrintBuffer, {80});
    EXPECT_EQ(Run("btnClearPrintBuffer"), QStringList({"old"}));
}

// The buffer of the emulated register: each print's lines, delayed ones
// not printed yet, read back in the three formats.
TEST_F(PrintBufferPageTest, EmulatedBufferInItsThreeFormats)
{
    TDriver &d = Driver();
    d.StringForPrinting = QStringLiteral("plain  ");
    d.PrintString();
    // A delayed string enters the buffer but is not printed, so the counts are two lines held and
    // one printed.
    d.DelayedPrint = true;
    d.StringForPrinting = QString("a") + QChar(0x1B) + "b";
    d.PrintString();
    d.DelayedPrint = false;
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({"plain  "}));
    EXPECT_EQ(Run("btnReadPrintBufferLineNumber"),
              QStringList({"Количество строк в буфере печати : 2", "Количество напечатаных строк : 1"}));
    // Format 0 returns the text as it is. Format 1 drops the control character and the trailing
    // spaces. Format 2 keeps the spaces and writes the control character as [1B].
    const struct
    {
        int format;
        QStringList lines;
    } cases[] = {
        {0, {"000: plain  ", QString("001: a") + QChar(0x1B) + "b"}},
        {1, {"000: plain", "001: ab"}},
        {2, {"000: plain  ", "001: a[1B]b"}},
    };
    for (const auto &c : cases) {
        page.cbPrintBufferFormat->setCurrentIndex(c.format);
        EXPECT_EQ(Run("btnReadPrintBuffer"), c.lines) << c.format;
    }
    Click(Button(page, "btnClearPrintBuffer"));
    EXPECT_EQ(Register()->PrintBuffer(), QStringList());
    EXPECT_EQ(Register()->PrintedTexts(), QStringList({"plain  "})); // the delayed line is dropped
    page.seLineNumber->setValue(0);
    EXPECT_EQ(Run("btnReadPrintBufferLine"), QStringList());
    EXPECT_EQ(int(Driver().ResultCode), 51);
}

TEST_F(PrintBufferPageTest, ClosingTheMainWindowEndsTheWholeBufferRead)
{
    // Far more lines than are read before the window closes, so the loop cannot simply run out by
    // itself.
    auto device = Buffer(100000);
    TfmMain main(PageTable());
    fmMain = &main;
    main.show();
    // The page under test is the window's own, not the fixture's. FOnLine still works for it,
    // since the scripted device serves whichever page reads.
    auto *buffer = main.Pages().PageByClass<TfmPrintBuffer>();
    ASSERT_NE(buffer, nullptr);
    bool closedDuringRead = false;
    FOnLine = [&](KelvoState &s) {
        if (s.LineNumber == 5) {
            main.miExit->trigger();
            // The window is still visible right after Exit, since closing has to wait until the
            // running read has ended.
            closedDuringRead = main.isVisible();
        }
    };
    Button(*buffer, "btnReadPrintBuffer")->click(); // the page is not on the shown tab
    EXPECT_TRUE(closedDuringRead);
    EXPECT_EQ(Lines(buffer->Memo).last(), "<Прервано пользователем>");
    // The postponed close needs the event loop, which qWaitFor keeps running for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000));
    EXPECT_EQ(PageLoops::Running(), 0);
    // The window is a local variable, so the global pointer must not keep its address after the
    // test.
    fmMain = nullptr;
}

} // namespace
