/*
 * Checks port locks, the lines and flags that printing leaves on the register, and the clearing of
 * the last result. Locks are tested between several driver instances, because a lock belongs to
 * the instance that took it and ends with it. Printed text is read back from the register, where a
 * delayed line appears only once the document is finished.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatedPrintingTest : public KelvoEnvTest
{
};

TEST_F(EmulatedPrintingTest, PortLocksBelongToOneInstancePerComNumber)
{
    // A lock needs a register at the port, as the failure on port 9 in the next test shows, so c
    // gets one of its own.
    Bench::Instance().Place(BenchConnection::Serial(2, 6));
    TKelvo a, b, c;
    c.ComNumber = 2;
    EXPECT_EQ(a.LockPort(), 0);
    EXPECT_EQ(a.LockPort(), 0); // the holder may lock again
    EXPECT_EQ(b.LockPort(), -18);
    EXPECT_EQ(QString(b.ResultCodeDescription), "Порт заблокирован");
    EXPECT_EQ(b.UnlockPort(), -18); // not the holder's to release
    EXPECT_EQ(c.LockPort(), 0);     // another port
    EXPECT_EQ(a.PrintString(), 0);  // a lock refuses locks, not commands
    EXPECT_EQ(b.PrintString(), 0);
    EXPECT_EQ(a.UnlockPort(), 0);
    EXPECT_EQ(b.LockPort(), 0);
    EXPECT_EQ(b.UnlockPort(), 0);
    EXPECT_EQ(b.UnlockPort(), 0); // nobody holds it: nothing to do
}

TEST_F(EmulatedPrintingTest, FreedInstanceReleasesItsLocks)
{
    TKelvo b;
    {
        TKelvo a;
        ASSERT_EQ(a.LockPort(), 0);
        EXPECT_EQ(b.LockPort(), -18);
    }
    EXPECT_EQ(b.LockPort(), 0);
    // No register at the connection: no link, no lock.
    b.ComNumber = 9;
    EXPECT_EQ(b.LockPort(), -1);
    // A failed lock must not leave an owner behind.
    EXPECT_EQ(Bench::Instance().PortLockOwner(9), nullptr);
}

TEST_F(EmulatedPrintingTest, PrintFlagsWrapAndDelayedLines)
{
    TKelvo d;
    d.UseJournalRibbon = true;
    d.CarryStrings = true;
    d.StringForPrinting = QString(60, QLatin1Char('x')); // font 1: 48 to a line
    ASSERT_EQ(d.PrintString(), 0);
    d.CarryStrings = false;
    // With CarryStrings off the text is cut, not wrapped: of 30 wide characters 24 are printed and
    // six are lost, whereas the 60 above became lines of 48 and 12.
    d.StringForPrinting = QString(30, QLatin1Char('w'));
    ASSERT_EQ(d.PrintWideString(), 0); // double width: 24 to a line
    d.DelayedPrint = true;
    d.StringForPrinting = QStringLiteral("later");
    ASSERT_EQ(d.PrintStringWithFont(), 0);
    EXPECT_EQ(Register()->PrintedTexts(),
              QStringList({QString(48, QLatin1Char('x')), QString(12, QLatin1Char('x')), QString(24, QLatin1Char('w'))}));
    d.DelayedPrint = false;
    d.FinishDocumentMode = 0;
    ASSERT_EQ(d.FinishDocument(), 0);
    const QList<PrintedLine> lines = Register()->PrintedLines();
    // Two wrapped lines, one cut line and the delayed one, which FinishDocument has now released.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].flags, unsigned(pfReceipt | pfJournal | pfCarry));
    EXPECT_EQ(lines[2].kind, PrintKind::Bold);
    EXPECT_EQ(lines[3].text, "later");
    EXPECT_EQ(lines[3].flags, unsigned(pfReceipt | pfJournal | pfDelayed));

    d.UseReceiptRibbon = false;
    d.UseJournalRibbon = false;
    EXPECT_EQ(d.PrintString(), 51); // no station chosen
    // The receipt station is chosen again below, so the second 51 comes from the zero quantity
    // alone.
    d.StringQuantity = 0;
    d.UseReceiptRibbon = true;
    EXPECT_EQ(d.FeedDocument(), 51);
}

TEST_F(EmulatedPrintingTest, ClearResultForgetsTheLastCode)
{
    TKelvo d;
    // A font number that is refused, used only to leave an error for ClearResult to remove.
    d.FontType = 99;
    ASSERT_EQ(d.PrintStringWithFont(), 51);
    EXPECT_EQ(d.ClearResult(), 0);
    EXPECT_EQ(int(d.ResultCode), 0);
    EXPECT_EQ(QString(d.ResultCodeDescription), "Ошибок нет");
    EXPECT_EQ(d.DBGetNextDocument(), -41); // no query yet
    EXPECT_EQ(QString(d.ResultCodeDescription), "Нет больше документов");
}

} // namespace
