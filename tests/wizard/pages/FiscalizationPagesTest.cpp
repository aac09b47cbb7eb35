/*
 * Follows a registration from the confirmation page to the report page and on to the final one.
 * The confirmation page shows the data and registers the device, and the report page reads the
 * result back, lays it out to the printer's width, prints it and saves it to a file. The first
 * test runs the whole path on the emulated register, so its later steps need the registration made
 * earlier. The other two use a scripted device to fail reads and to answer print calls with chosen
 * codes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "support/kelvo/ScriptedDevice.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/pages/fmuFinalMessage.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/registration/untDriver.h"

namespace {

class FiscalizationPagesTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        SetBusyStepTiming(2000, 1);
        FillRegistrationData(Controller().RegParams);
    }
    void TearDown() override
    {
        // Done here rather than at the end of each test, so the timing and the locale are restored
        // even when an ASSERT leaves a test early.
        SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
        QLocale::setDefault(QLocale::c());
        WizardPageTest::TearDown();
    }

    // Blank lines are kept, as the printing checks count them too. An empty memo gives one empty
    // line, not an empty list.
    static QStringList MemoLines(const QPlainTextEdit *memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

    // Puts a scripted device behind the driver and returns it, so that a test can set results and
    // read the log. The old driver is freed before the factory changes, so the next one is built
    // on this device. Parameter 35 tells whether there is a cutter, and it is off unless a test
    // turns it on.
    std::shared_ptr<ScriptedDevice> UseScripted()
    {
        auto device = std::make_shared<ScriptedDevice>();
        device->SetModelParam(72, 14);
        device->SetModelParam(35, false);
        FreeDriver();
        SetDriverFactory([device] { return std::make_unique<TKelvo>(device); });
        return device;
    }
};

} // namespace

TEST_F(FiscalizationPagesTest, ShowsTheDataThenRegistersAndReadsTheResultBack)
{
    TfmFiscalizationBefore before;
    before.PageShow();
    // A reference, so the checks further down see what the pages later write into the controller's
    // parameters.
    const TRegParams &p = Controller().RegParams;
    EXPECT_EQ(p.KKTSerial, Register()->Serial());
    EXPECT_FALSE(p.FNSerial.isEmpty());
    EXPECT_EQ(before.lbl1->text(), QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
    EXPECT_FALSE(before.Memo->toPlainText().contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
    EXPECT_TRUE(before.Memo->toPlainText().contains(QStringLiteral("ООО Ромашка")));
    // font() gives what was asked for and QFontInfo what the system really supplied. Either one
    // being fixed pitch is enough.
    EXPECT_TRUE(before.Memo->font().fixedPitch() || QFontInfo(before.Memo->font()).fixedPitch());
    for (const QString &line : MemoLines(before.Memo))
        EXPECT_LE(line.size(), 80);

    // A failed registration stays on the page.
    Register()->FailNext(KelvoOp::WriteTable, 2);
    // The scripted failure is used up by this call, so the second Next on the same page goes
    // through.
    EXPECT_THROW(before.Next(), Exception);
    EXPECT_FALSE(Register()->FNRegistered());
    ASSERT_NO_THROW(before.Next());
    EXPECT_TRUE(Register()->FNRegistered());
    EXPECT_EQ(Controller().NextPageClass, &TfmFiscalizationInfo::staticMetaObject);

    // The line width is the print width divided by the character width: 384 / 12 = 32 and 480 / 12
    // = 40. A character width of 0, or a result of 0 as in 10 / 12, falls back to 40.
    const struct
    {
        int printWidth;
        int charWidth;
        int width;
    } cases[] = {{384, 12, 32}, {480, 12, 40}, {384, 0, 40}, {10, 12, 40}};
    TfmFiscalizationInfo info;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printWidth);
        Register()->SetPrintWidth(c.printWidth);
        Register()->SetFont(1, c.charWidth, 24);
        info.PageShow();
        const QStringList lines = MemoLines(info.Memo);
        const QString title = QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ");
        // The title has 19 characters and the division rounds down: (32 - 19) / 2 gives 6 blanks,
        // (40 - 19) / 2 gives 10.
        EXPECT_EQ(lines.first(), QString((c.width - title.size()) / 2, QLatin1Char(' ')) + title);
        for (const QString &line : lines)
            EXPECT_LE(line.size(), c.width) << line.toStdString();
        EXPECT_TRUE(info.btnPrintReceipt->isEnabled());
        EXPECT_TRUE(info.btnSave->isEnabled());
    }
    EXPECT_EQ(info.lbl1->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
    EXPECT_EQ(p.RNM, QStringLiteral("0000000001000013"));
    EXPECT_EQ(p.INN, QStringLiteral("7707083893"));
    EXPECT_FALSE(p.FiscalSign.isEmpty());
    EXPECT_TRUE(info.Memo->toPlainText().contains(p.FiscalSign));
    EXPECT_TRUE(info.Memo->toPlainText().contains(p.DateTime.toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_EQ(p.DocType, 1);

    // Printing on the emulated tape: every line, the feed and, with a cutter, the cut.
    for (bool cutter : {true, false}) {
        Register()->SetModelParam(35, cutter);
        Register()->ClearPrintedLines();
        info.btnPrintReceipt->click();
        const QList<PrintedLine> printed = Register()->PrintedLines();
        const QStringList lines = MemoLines(info.Memo);
        // The feed and the cut are recorded as entries of their own after the text, hence one or
        // two more than the lines. The ASSERT also keeps the indexes below in range.
        ASSERT_EQ(printed.size(), lines.size() + (cutter ? 2 : 1));
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(printed[i].text, lines[i]);
        EXPECT_EQ(printed[lines.size()].kind, PrintKind::Feed);
        EXPECT_EQ(printed[lines.size()].text, QStringLiteral("8"));
        if (cutter) {
            EXPECT_EQ(printed.last().kind, PrintKind::Cut);
            EXPECT_EQ(printed.last().text, QStringLiteral("partial"));
        }
    }

    // Saved as Fiscalization.txt: CR LF lines in the ANSI code page.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fiscalization.txt"));
    Answers.PushFile(path);
    info.btnSave->click();
    EXPECT_EQ(Answers.Last().fileName, QStringLiteral("Fiscalization.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, TextToAnsiFile(MemoLines(info.Memo).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // The last width was 40: the title centred after 10 blanks.
    EXPECT_TRUE(bytes.startsWith(QByteArray("          \xCE\xD2\xD7\xC5\xD2 \xCE \xD0\xC5\xC3\xC8\xD1\xD2\xD0\xC0\xD6\xC8\xC8\r\n")));
    // Every CR LF contains one LF, so equal counts mean that no LF stands alone.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    info.Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmFinalMessage::staticMetaObject);
}

TEST_F(FiscalizationPagesTest, AFailedReadLeavesNothingToPrint)
{
    auto device = UseScripted();
    TfmFiscalizationInfo info;
    ASSERT_NO_THROW(info.PageShow());
    EXPECT_FALSE(info.Memo->toPlainText().isEmpty());
    EXPECT_TRUE(info.btnSave->isEnabled());
    for (KelvoOp op : {KelvoOp::FNGetFiscalizationResult, KelvoOp::ReadTable, KelvoOp::GetFontMetrics}) {
        SCOPED_TRACE(KelvoOpName(op));
        // A good read first fills the memo and enables the buttons, so the empty state checked
        // below can only come from the failed read. It also shows that the failure of the round
        // before is used up.
        ASSERT_NO_THROW(info.PageShow());
        device->ClearLog();
        device->SetResults(op, {1});
        EXPECT_THROW(info.PageShow(), Exception);
        EXPECT_EQ(info.Memo->toPlainText(), QString());
        EXPECT_FALSE(info.btnPrintReceipt->isEnabled());
        EXPECT_FALSE(info.btnSave->isEnabled());
        // The port is released on the error path too.
        EXPECT_EQ(device->Operations().last(), QStringLiteral("Disconnect"));
        // A failed read does not hold the user here: Next still leads to the final page.
        info.Next();
        EXPECT_EQ(Controller().NextPageClass, &TfmFinalMessage::staticMetaObject);
    }
}

TEST_F(FiscalizationPagesTest, PrintingRetriesABusyPrinterFiveTimesAtMost)
{
    auto device = UseScripted();
    TfmFiscalizationInfo info;
    const struct
    {
        const char *name;
        // Codes 75 and 80 both count as busy. In the first case A is refused four times and
        // printed at the fifth try, then B takes the last 0: six calls. In the second all five
        // tries for A are busy, so A is dropped and the 0 goes to B. Code 1 is not retried, so A
        // is dropped after a single call.
        QList<int> codes; // PrintString's answers in order, then 0
        QStringList printed;
        bool cutter;
    } cases[] = {
        {"four busy answers, then printed", {80, 75, 80, 80, 0, 0}, {"A", "B"}, false},
        {"five busy answers lose the line", {80, 80, 75, 80, 80, 0}, {"B"}, true},
        {"another refusal is silent", {1, 0}, {"B"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Printing takes its lines from the memo, so two short lines can stand in for a report
        // without a PageShow.
        info.Memo->setPlainText(QStringLiteral("A\nB"));
        device->ClearLog();
        device->SetModelParam(35, c.cutter);
        // The callback uses up this copy, while c.codes stays whole for the call count below.
        QList<int> codes = c.codes;
        QStringList printed;
        // The callback refers to locals of this round, and the next round installs its own before
        // it prints anything.
        device->OnCall(KelvoOp::PrintString, [&](KelvoState &state) {
            const int code = codes.isEmpty() ? 0 : codes.takeFirst();
            if (code == 0)
                printed << state.StringForPrinting;
            return code;
        });
        Answers.Clear();
        ASSERT_NO_THROW(info.btnPrintReceiptClick());
        // Lost lines are not reported: no message box appears in any of the cases.
        EXPECT_EQ(Answers.Count(), 0);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(device->CallCount(KelvoOp::PrintString), c.codes.size());
        // Takes what follows the last PrintString. The feed and the wait come even after a lost
        // line, then the cutter parameter is read, and only a device with a cutter gets CutCheck.
        QStringList tail = device->Operations().mid(device->Operations().lastIndexOf(QStringLiteral("PrintString")) + 1);
        QStringList expected{"FeedDocument", "WaitForPrinting", "ReadModelParamValue"};
        if (c.cutter)
            expected << "CutCheck";
        expected << "Disconnect";
        EXPECT_EQ(tail, expected);
        for (const ScriptedCall &call : device->Calls()) {
            if (call.op == KelvoOp::FeedDocument) {
                EXPECT_EQ(call.state.StringQuantity, 8);
            }
            if (call.op == KelvoOp::CutCheck) {
                EXPECT_TRUE(call.state.CutType);
            }
        }
    }
}
