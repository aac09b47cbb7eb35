/*
 * Tests two pages that print text: one sends a single string or a memo with flags chosen by the
 * user, the other fills its memo with code tables and prints it with fixed flags. The scripted
 * device records property writes and calls in order, which lets the tests pin down what is written
 * before each operation, and the emulated register shows the resulting printed lines. A memo print
 * runs to its end inside the click, so stops, edits and window closing are injected from the print
 * callback. File and font dialogs are replaced by answers, which must be queued before the click
 * that asks for them.
 */
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include "shared/CodePages.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintText.h"
#include "testbench/pages/device/fmuTestEncoding.h"
#include "testbench/program/PageTable.h"

namespace {

// The texts the memo print sent, in order.
QStringList PrintedStrings(const ScriptedDevice &device)
{
    QStringList texts;
    for (const ScriptedCall &c : device.Calls())
        if (c.op == KelvoOp::PrintStringWithFont)
            texts.append(c.state.StringForPrinting);
    return texts;
}

class PrintTextPageTest : public PageTest
{
protected:
    TfmPrintText page;
};

TEST_F(PrintTextPageTest, SingleStringButtonsWriteTheirFlagsInOrder)
{
    auto device = UseScriptedDevice();
    page.edtStringForPrinting->setText("abc");
    page.seFontType->setValue(3);
    page.chbUseJournalRibbon->setChecked(false);
    page.chbCarryStrings->setChecked(true);
    page.chkUseSlipCheck->setChecked(true);
    // The slip-document and delayed-print boxes are not touched by this test, so their two values
    // here are the page's initial state.
    const QStringList flags = {"UseReceiptRibbon=true", "UseJournalRibbon=false", "UseSlipDocument=true",
                               "CarryStrings=true", "DelayedPrint=false"};
    const struct
    {
        const char *button;
        // What must follow the common flags. The slip-check flag is expected for only two of the
        // buttons, and the font only for the one that takes it.
        QStringList tail;
    } cases[] = {
        {"btnPrintString", {"UseSlipCheck=true", "StringForPrinting=abc", "PrintString"}},
        {"btnPrintWideString", {"StringForPrinting=abc", "PrintWideString"}},
        {"btnPrintStringWithFont", {"StringForPrinting=abc", "FontType=3", "PrintStringWithFont"}},
        {"btnPrintStringWithWrap", {"UseSlipCheck=true", "StringForPrinting=abc", "PrintStringWithWrap"}},
        {"btnOpenNonfiscalDocument", {"OpenNonfiscalDocument"}},
        {"btnCloseNonFiscalDocument", {"CloseNonFiscalDocument"}},
    };
    for (const auto &c : cases) {
        device->ClearLog();
        for (KelvoOp op : {KelvoOp::PrintString, KelvoOp::PrintWideString, KelvoOp::PrintStringWithFont,
                           KelvoOp::PrintStringWithWrap, KelvoOp::OpenNonfiscalDocument, KelvoOp::CloseNonFiscalDocument})
            device->SetResults(op, {80}); // shown only: nothing more happens
        Click(Button(page, c.button));
        // The two document buttons are told apart by their names. They write no print flags at
        // all, so their whole expected sequence is the tail.
        const bool document = QByteArray(c.button).contains("Document");
        EXPECT_EQ(device->Sequence(), document ? c.tail : flags + c.tail) << c.button;
        EXPECT_EQ(int(Driver().ResultCode), 80) << c.button;
        EXPECT_TRUE(Button(page, c.button)->isEnabled());
    }
}

TEST_F(PrintTextPageTest, MemoPrintSendsEveryLineInTheChosenFont)
{
    auto device = UseScriptedDevice();
    // The empty middle line must be sent as an empty string; skipping it would close up the
    // printed text.
    page.Memo->setPlainText("one\n\nthree");
    page.seFontType->setValue(5);
    page.chbDelayedPrint->setChecked(true);
    Click(Button(page, "btnPrint"));
    // The flags and the font are written once, ahead of the first line, and not again for each
    // line.
    EXPECT_EQ(device->Sequence().mid(0, 6),
              QStringList({"UseReceiptRibbon=true", "UseJournalRibbon=true", "UseSlipDocument=true",
                           "CarryStrings=false", "DelayedPrint=true", "FontType=5"}));
    EXPECT_EQ(PrintedStrings(*device), QStringList({"one", "", "three"}));
    EXPECT_EQ(device->CallCount(KelvoOp::PrintString), 0);
    EXPECT_FALSE(page.btnStop->isEnabled());
}

TEST_F(PrintTextPageTest, MemoPrintEndsAtTheFirstFailure)
{
    auto device = UseScriptedDevice();
    page.Memo->setPlainText("a\nb\nc\nd");
    // The third result belongs to line c. It is sent and fails, so it appears among the printed
    // strings, while d is never tried.
    device->SetResults(KelvoOp::PrintStringWithFont, {0, 0, 75});
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(PrintedStrings(*device), QStringList({"a", "b", "c"}));
    EXPECT_EQ(int(Driver().ResultCode), 75);
    EXPECT_TRUE(Button(page, "btnPrint")->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
}

// "Прервать" pressed while the second line prints: that line completes, lines
// added meanwhile are never sent.
TEST_F(PrintTextPageTest, StopDuringTheMemoPrintEndsBeforeTheNextLine)
{
    auto device = UseScriptedDevice();
    page.Memo->setPlainText("a\nb\nc");
    bool stopEnabled = false;
    device->OnCall(KelvoOp::PrintStringWithFont, [&](KelvoState &s) {
        if (s.StringForPrinting == "b") {
            // Sampled here because the button is enabled only while the print is running; after
            // the click returns it is disabled again.
            stopEnabled = page.btnStop->isEnabled();
            page.Memo->appendPlainText("added");
            Click(page.btnStop);
        }
        return 0;
    });
    Click(Button(page, "btnPrint"));
    EXPECT_TRUE(stopEnabled);
    EXPECT_EQ(PrintedStrings(*device), QStringList({"a", "b"}));
    EXPECT_FALSE(page.btnStop->isEnabled());

    // The next print starts with the flag cleared; the count is taken at its start.
    device->OnCall(KelvoOp::PrintStringWithFont, [&](KelvoState &s) {
        if (s.StringForPrinting == "a")
            page.Memo->appendPlainText("late");
        return 0;
    });
    device->ClearLog();
    Click(Button(page, "btnPrint"));
    // "added" stayed in the memo from the first run, so four lines are counted at the start.
    // "late" becomes the fifth during the first line and is left out.
    EXPECT_EQ(PrintedStrings(*device), QStringList({"a", "b", "c", "added"}));
}

TEST_F(PrintTextPageTest, EmptyMemoStillRunsAsAnAction)
{
    auto device = UseScriptedDevice();
    page.Memo->clear();
    // A Qt text document keeps one block even when it is empty, so a plain block count would show
    // 1 here.
    EXPECT_EQ(page.lblStrCount->text(), "0");
    int starts = 0;
    // The handler captures a local counter, so it is removed right after the click. Only start
    // notifications are counted, which gives one for each action.
    PageNotifier().OnChange = [&](QObject *, TChangeType t) { starts += t == ctStart ? 1 : 0; };
    Click(Button(page, "btnPrint"));
    PageNotifier().OnChange = nullptr;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(device->Operations(), QStringList());
    EXPECT_EQ(device->Sequence().size(), 6); // the flags and the font only
}

TEST_F(PrintTextPageTest, LineCountFollowsTheMemo)
{
    // The page starts with a 14-line sample text already in its memo.
    EXPECT_EQ(page.lblStrCount->text(), "14");
    EXPECT_EQ(page.Memo->document()->firstBlock().text(), "«Мой дядя самых честных правил,");
    page.Memo->appendPlainText("x");
    EXPECT_EQ(page.lblStrCount->text(), "15");
    page.Memo->setPlainText("one");
    EXPECT_EQ(page.lblStrCount->text(), "1");
}

TEST_F(PrintTextPageTest, JournalOfTheEmulatedRegisterHoldsKindsFontsAndFlags)
{
    page.edtStringForPrinting->setText("строка");
    page.seFontType->setValue(2);
    page.chbUseSlipDocument->setChecked(false);
    page.Memo->setPlainText("m1\nm2");
    for (const char *b : {"btnPrintString", "btnPrintWideString", "btnPrintStringWithFont", "btnPrint"})
        Click(Button(page, b));
    // The slip box was cleared above, so only the receipt and journal bits remain.
    const unsigned flags = pfReceipt | pfJournal;
    const QList<PrintedLine> lines = Register()->PrintedLines();
    // Three single strings and two memo lines. The font box, set to 2, applies only to the print
    // with font and to the memo; the plain and wide strings come out in font 1, the wide one as
    // bold.
    ASSERT_EQ(lines.size(), 5);
    const struct
    {
        int font;
        const char *text;
        PrintKind kind;
    } expected[] = {{1, "строка", PrintKind::Text}, {1, "строка", PrintKind::Bold}, {2, "строка", PrintKind::Text},
                    {2, "m1", PrintKind::Text},     {2, "m2", PrintKind::Text}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].font, expected[i].font) << i;
        EXPECT_EQ(lines[i].text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(lines[i].kind, expected[i].kind) << i;
        EXPECT_EQ(lines[i].flags, flags) << i;
    }

    Click(Button(page, "btnOpenNonfiscalDocument"));
    EXPECT_TRUE(Register()->NonfiscalDocumentOpen());
    // Opening a second time while the document is open is refused with 115, and the close that
    // follows still succeeds.
    Click(Button(page, "btnOpenNonfiscalDocument"));
    EXPECT_EQ(int(Driver().ResultCode), 115);
    Click(Button(page, "btnCloseNonFiscalDocument"));
    EXPECT_EQ(int(Driver().ResultCode), 0);
    EXPECT_FALSE(Register()->NonfiscalDocumentOpen());
}

TEST_F(PrintTextPageTest, TextFilesLoadAndSaveThroughTheAnsiCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("text.txt");
    answers.PushFile(path);
    page.Memo->setPlainText("Привет\nмир");
    Click(Button(page, "btnSaveToFile"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Saving ends every line with CR LF, the last one too, although the memo has no break there.
    // Loading must drop that final break again, or the memo would come back with a third, empty
    // line.
    EXPECT_EQ(file.readAll(), TextToAnsi("Привет\r\nмир\r\n"));
    EXPECT_EQ(answers.Last().filter, "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*");

    page.Memo->setPlainText("other");
    answers.PushFile(path);
    Click(Button(page, "btnOpenFile"));
    EXPECT_EQ(page.Memo->toPlainText(), "Привет\nмир");
    EXPECT_EQ(page.lblStrCount->text(), "2");

    // A missing file: the error box, the memo as it was.
    answers.PushFile(dir.filePath("missing.txt"));
    Click(Button(page, "btnOpenFile"));
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().startsWith("Cannot open file")) << answers.Texts().first().toStdString();
    EXPECT_EQ(page.Memo->toPlainText(), "Привет\nмир");
    // The folder does not exist, so the file cannot be created. Message texts accumulate, which
    // makes this the second one.
    answers.PushFile(dir.filePath("no/such/folder.txt"));
    Click(Button(page, "btnSaveToFile"));
    EXPECT_EQ(answers.Texts().size(), 2);
}

class TestEncodingPageTest : public PageTest
{
protected:
    TfmTestEncoding page;
};

TEST(EncodingTables, GeneratedLines)
{
    const QStringList t2 = CodePageTable();
    const QStringList t3 = DeviceCodePageTable();
    const QStringList t4 = ArmenianTable();
    QString line1 = "0x10 ";
    for (int c = 16; c < 32; ++c)
        line1 += QChar(c);
    QString line15 = "0xF0 ";
    for (int c = 0xF0; c < 0x100; ++c)
        line15 += QChar(c);
    const struct
    {
        const QStringList &table;
        int line;
        QString text;
    } cases[] = {
        {t2, 0, "0x00 "},
        {t2, 1, line1},
        {t2, 15, line15},
        {t3, 0, "0x00 &#0;&#1;&#2;&#3;&#4;&#5;&#6;&#7;"},
        {t3, 1, "0x08 &#8;&#9;&#10;&#11;&#12;&#13;&#14;&#15;"},
        {t3, 31, "0xF8 &#248;&#249;&#250;&#251;&#252;&#253;&#254;&#255;"},
        {t4, 0, QString("0x0530: ") + QString::fromUcs4(U"\u0530\u0531\u0532\u0533\u0534\u0535\u0536\u0537")},
        {t4, 11, QString("0x0588: ") + QString::fromUcs4(U"\u0588\u0589\u058A\u058B\u058C\u058D\u058E\u058F")},
    };
    EXPECT_EQ(t2.size(), 16);
    EXPECT_EQ(t3.size(), 32);
    EXPECT_EQ(t4.size(), 12);
    // value() gives an empty string for a line that does not exist, so a table that is too short
    // fails the comparison instead of reading out of range.
    for (const auto &c : cases)
        EXPECT_EQ(c.table.value(c.line), c.text) << c.line;
}

TEST_F(TestEncodingPageTest, TablesFillTheMemoAndPrintWithFixedFlags)
{
    auto device = UseScriptedDevice();
    Click(Button(page, "btnCodePage"));
    EXPECT_EQ(page.lblStrCount->text(), "16");
    EXPECT_EQ(page.Memo->document()->firstBlock().text(), "0x00 ");
    // This line is made of control characters, which must come back from the memo unchanged.
    EXPECT_EQ(page.Memo->document()->findBlockByNumber(1).text(), CodePageTable()[1]);
    Click(Button(page, "btnCodePageFR"));
    EXPECT_EQ(page.lblStrCount->text(), "32");
    page.seFontType->setValue(10);
    Click(Button(page, "btnPrint"));
    // Here the font is written before the flags, the reverse of the other page's memo print. The
    // carry and delayed-print properties are not written at all, which the loop below checks over
    // the whole sequence.
    EXPECT_EQ(device->Sequence().mid(0, 5), QStringList({"FontType=10", "UseReceiptRibbon=true", "UseJournalRibbon=true",
                                                         "UseSlipDocument=true", "UseSlipCheck=false"}));
    for (const QString &s : device->Sequence())
        EXPECT_FALSE(s.startsWith("CarryStrings") || s.startsWith("DelayedPrint")) << s.toStdString();
    EXPECT_EQ(PrintedStrings(*device), DeviceCodePageTable());
    Click(Button(page, "btnArmenian"));
    EXPECT_EQ(page.lblStrCount->text(), "12");
}

TEST_F(TestEncodingPageTest, StopAndFailureEndThePrint)
{
    auto device = UseScriptedDevice();
    Click(Button(page, "btnCodePageFR"));
    device->OnCall(KelvoOp::PrintStringWithFont, [&](KelvoState &s) {
        // The device table has 8 codes to a line, so "0x08" begins its second line. That line
        // completes and the third is not sent.
        if (s.StringForPrinting.startsWith("0x08"))
            Click(page.btnStop);
        return 0;
    });
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(PrintedStrings(*device).size(), 2);
    EXPECT_FALSE(page.btnStop->isEnabled());
    // Without the handler the scripted result decides the run: the very first line fails with 51
    // and ends the print.
    device->OnCall(KelvoOp::PrintStringWithFont, nullptr);
    device->ClearLog();
    device->SetResults(KelvoOp::PrintStringWithFont, {51});
    Click(Button(page, "btnPrint"));
    EXPECT_EQ(PrintedStrings(*device).size(), 1);
}

TEST_F(TestEncodingPageTest, ArmenianTableSurvivesSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("armenian.txt");
    Click(Button(page, "btnArmenian"));
    // The table contains letters that the windows-1251 code page lacks, so only a Unicode file can
    // bring this text back unchanged.
    const QString text = page.Memo->toPlainText();
    answers.PushFile(path);
    Click(Button(page, "btnSave"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows
    // and would swallow the 0 of "0x0530".
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF" "0x0530: ")); // UTF-8 with its byte-order mark
    page.Memo->clear();
    answers.PushFile(path);
    Click(Button(page, "btnLoad"));
    EXPECT_EQ(page.Memo->toPlainText(), text);
    EXPECT_EQ(page.lblStrCount->text(), "12");

    // A cancelled open dialog changes nothing.
    answers.PushCancel();
    Click(Button(page, "btnLoad"));
    EXPECT_EQ(page.Memo->toPlainText(), text);
}

TEST_F(TestEncodingPageTest, FontDialogStartsWithTheMemosFontAndSetsTheChosenOne)
{
    const QFont before = page.Memo->font();
    answers.PushCancel();
    Click(Button(page, "btnFont"));
    EXPECT_EQ(answers.Last().kind, Dialogs::DialogKind::Font);
    // The dialog must be offered the memo's current font, and cancelling it must leave that font
    // in place.
    EXPECT_EQ(answers.Last().font, before);
    EXPECT_EQ(page.Memo->font(), before);

    QFont chosen = before;
    chosen.setPixelSize(21);
    chosen.setItalic(true);
    answers.PushFont(chosen);
    Click(Button(page, "btnFont"));
    EXPECT_EQ(page.Memo->font(), chosen);
}

TEST_F(TestEncodingPageTest, EmulatedRegisterPrintsTheMemoInTheChosenFont)
{
    Click(Button(page, "btnArmenian"));
    page.seFontType->setValue(3);
    Click(Button(page, "btnPrint"));
    const QList<PrintedLine> lines = Register()->PrintedLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0].font, 3);
    // All three output bits are set because this page writes its flags as fixed values.
    EXPECT_EQ(lines[0].flags, unsigned(pfReceipt | pfJournal | pfSlip));
    EXPECT_EQ(lines[11].text, ArmenianTable()[11]);
}

// Closing the main window while a memo prints ends the print; the window
// closes once it has returned.
TEST_F(PrintTextPageTest, ClosingTheMainWindowEndsTheMemoPrint)
{
    auto device = UseScriptedDevice();
    TfmMain main(PageTable());
    // The global refers to a local window and is cleared at the end of the test, before that
    // window is destroyed.
    fmMain = &main;
    main.show();
    auto *text = main.Pages().PageByClass<TfmPrintText>();
    ASSERT_NE(text, nullptr);
    // trimmed() removes the last line break, which leaves exactly 10000 lines, far more than the
    // limit of 10 prints checked below.
    text->Memo->setPlainText(QString("line\n").repeated(10000).trimmed());
    bool closedDuringPrint = false;
    device->OnCall(KelvoOp::PrintStringWithFont, [&](KelvoState &) {
        // Testing for exactly the third call triggers the exit just once, with the print well
        // under way. The window must still be visible right after that, since it may not close
        // while the print loop is on the stack.
        if (device->CallCount(KelvoOp::PrintStringWithFont) == 3) {
            main.miExit->trigger();
            closedDuringPrint = main.isVisible();
        }
        return 0;
    });
    Button(*text, "btnPrint")->click(); // the page need not be on the shown tab
    EXPECT_TRUE(closedDuringPrint);
    EXPECT_LT(device->CallCount(KelvoOp::PrintStringWithFont), 10);
    // The close is completed by the event loop once the click has returned, so events are
    // processed here until the window is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000));
    EXPECT_EQ(PageLoops::Running(), 0);
    fmMain = nullptr;
}

} // namespace
