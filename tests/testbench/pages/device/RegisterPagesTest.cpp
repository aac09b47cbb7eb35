/*
 * Checks how the register pages read numbered registers through the driver and print them. Single
 * reads and some listings run against the emulated register; ListingTest instead installs a
 * scripted device whose callback answers by register number, so a test can choose where a listing
 * ends, fails or is stopped. Such tests set FEnd, FFailAt, FStopAt or FContents first, click a
 * button and then compare the memo's lines. A listing opens with three lines (blank, title, rule),
 * so the register at offset n from the first one listed stands at index 3 + n.
 */
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "shared/DelphiFormat.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmCashTotalizer.h"
#include "testbench/pages/device/TfmTotalizers.h"
#include "testbench/pages/device/TfmWorkTotalizer.h"

namespace {

const QString Rule = QStringLiteral(" ") + QString(54, QLatin1Char('-'));

class TotalizersPageTest : public PageTest
{
protected:
    TfmTotalizers page;
};

TEST_F(TotalizersPageTest, SingleReadsShowNameAndContentAndClearOnFailure)
{
    Register()->SetOperationRegister(5, QStringLiteral("Чеков продаж"), 5);
    Register()->SetCashRegister(7, QStringLiteral("Наличность"), Currency(12.5));
    Register()->SetCashRegisterEx(4100, QStringLiteral("Сумма НДС 20%"), Currency(3.25));
    // The last three rows use numbers that the register refuses. 4523, for example, is one past
    // 4522, the last number of the extended listing.
    const struct
    {
        const char *button;
        int number;
        const char *name;
        const char *content;
    } cases[] = {
        {"btnGetOperationReg", 5, "Чеков продаж", "5,00"},
        {"btnGetCashReg", 7, "Наличность", "12,50"},
        {"btnGetCashRegEx", 4100, "Сумма НДС 20%", "3,25"},
        {"btnGetOperationReg", 300, "", ""},
        {"btnGetCashReg", -1, "", ""},
        {"btnGetCashRegEx", 4523, "", ""},
    };
    for (const auto &c : cases) {
        // Both boxes start as "old", so a row with empty expectations passes only if the page
        // cleared them, not if it merely left them alone.
        page.edtRegName->setText(QStringLiteral("old"));
        page.edtRegContent->setText(QStringLiteral("old"));
        page.seRegisterNumber->setValue(c.number);
        Click(Button(page, c.button));
        EXPECT_EQ(page.edtRegName->text(), QString::fromUtf8(c.name)) << c.button << " " << c.number;
        EXPECT_EQ(page.edtRegContent->text(), QString::fromUtf8(c.content)) << c.button << " " << c.number;
    }
    Driver().PointPosition = false;
    page.seRegisterNumber->setValue(5);
    Click(Button(page, "btnGetOperationReg"));
    EXPECT_EQ(page.edtRegContent->text(), "5");
}

// Registers answered from a map (absent ones hold their number), 51 from
// FEnd on, a failure or a click on "Прервать" at a chosen register.
class ListingTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        device = UseScriptedDevice();
        device->SetModelParam(71, true);
        device->SetResultText(79, QStringLiteral("Неверный пароль"));
        // The order of the checks decides what a test sees. The stop click comes first and does
        // not end the call, so with FStopAt = 5 register 5 is still answered and printed. FFailAt
        // is tested before FEnd, so a chosen failure wins over the 51. The lambda holds the
        // fixture's pointer, so values set after SetUp still apply.
        auto answer = [this](KelvoState &s, bool cash) {
            const int n = s.RegisterNumber;
            if (FStopAt == n)
                Click(FStop);
            if (FFailAt == n)
                return 79;
            if (n >= FEnd)
                return 51;
            if (cash) {
                s.NameCashReg = QStringLiteral("R%1").arg(n);
                s.ContentsOfCashRegister = Currency(n);
            } else {
                s.NameOperationReg = QStringLiteral("R%1").arg(n);
                // The map overrides single registers; value(n, n) falls back to the number itself
                // and inserts nothing.
                s.ContentsOfOperationRegister = FContents.value(n, n);
            }
            return 0;
        };
        device->OnCall(KelvoOp::GetOperationReg, [answer](KelvoState &s) { return answer(s, false); });
        device->OnCall(KelvoOp::GetCashReg, [answer](KelvoState &s) { return answer(s, true); });
    }

    static QString OperationLine(int n)
    {
        return Format(QStringLiteral(" %3d.%-50s : %d"), {n, QStringLiteral("R%1").arg(n), n});
    }

    std::shared_ptr<ScriptedDevice> device;
    // Must point to the page's button before FStopAt names a register, because the callback clicks
    // it directly.
    QPushButton *FStop = nullptr;
    QMap<int, int> FContents;
    int FEnd = 1000;
    // The scripted listings count from 0, so -1 matches no register and switches the event off.
    int FFailAt = -1;
    int FStopAt = -1;
};

TEST_F(ListingTest, OperationListingEndsQuietlyOn51AndShowsTheTop)
{
    TfmWorkTotalizer page;
    // Registers 0 to 119 are answered and number 120 returns 51, which this page takes as the end
    // of the list and not as an error.
    FEnd = 120;
    Click(Button(page, "btnReadAll"));
    const QStringList lines = Lines(page.Memo);
    ASSERT_EQ(lines.size(), 3 + 120);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"", " ОПЕРАЦИОННЫЕ РЕГИСТРЫ:", Rule}));
    EXPECT_EQ(lines[3], OperationLine(0));
    EXPECT_EQ(lines.last(), OperationLine(119));
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(Button(page, "btnReadAll")->isEnabled());
}

TEST_F(ListingTest, StopAddsTheInterruptionAfterTheLastRegisterRead)
{
    TfmCashTotalizer page;
    FStop = page.btnStop;
    FStopAt = 5;
    Click(Button(page, "btnReadAll"));
    const QStringList lines = Lines(page.Memo);
    // Three heading lines, registers 0 to 5 and the interruption. Register 5, where the click
    // happens, is finished first and stands at index 3 + 5 = 8.
    ASSERT_EQ(lines.size(), 3 + 6 + 1);
    EXPECT_EQ(lines[1], " ДЕНЕЖНЫЕ РЕГИСТРЫ:");
    EXPECT_EQ(lines[8], Format(QStringLiteral(" %3d.%-56s : %s"), {5, QStringLiteral("R5"), QStringLiteral("5,00")}));
    EXPECT_EQ(lines.last(), "<Прервано пользователем>");
    EXPECT_NE(page.Memo->textCursor().position(), 0);
    EXPECT_FALSE(page.btnStop->isEnabled());

    // The next listing starts with the flag cleared.
    FStopAt = -1;
    // On the cash page 51 is no quiet end: registers 0 to 2 are read and the refusal of number 3
    // is reported as an error.
    FEnd = 3;
    Click(Button(page, "btnReadAll"));
    EXPECT_EQ(Lines(page.Memo).last(), "<Прервано в результате ошибки: 51 Некорректный параметр в команде>");
}

TEST_F(ListingTest, FailingReadEndsWithTheErrorLine)
{
    TfmWorkTotalizer page;
    FFailAt = 3;
    Click(Button(page, "btnReadAll"));
    const QStringList lines = Lines(page.Memo);
    // Registers 0, 1 and 2 precede the failing number 3, so the last good line is at index 5 and
    // the error follows at index 6.
    ASSERT_EQ(lines.size(), 3 + 3 + 1);
    EXPECT_EQ(lines[5], OperationLine(2));
    EXPECT_EQ(lines.last(), "<Прервано в результате ошибки: 79 Неверный пароль>");
    EXPECT_FALSE(page.btnStop->isEnabled());
}

TEST_F(ListingTest, PairTotalsFollowTheFiscalStorage)
{
    TfmWorkTotalizer page;
    FEnd = 200;
    // Registers 198 and 199 hold more than 16 bits. The expected totals use only the low half of
    // each: 0x10005 counts as 5 and 0x18000 as 0x8000.
    FContents = {{185, 1}, {186, 1}, {195, 7}, {196, 0x1234}, {197, 2}, {198, 0x10000 + 5}, {199, 0x18000}};
    // Reads the memo anew on each call, so after the second click it looks at the new listing.
    const auto line = [&](int n) { return Lines(page.Memo)[3 + n]; };
    const auto total = [&](int n, int t) {
        return Format(QStringLiteral(" %3d.%-50s : %d (Total: %d)"), {n, QStringLiteral("R%1").arg(n), FContents[n], t});
    };
    const auto plain = [&](int n) {
        return Format(QStringLiteral(" %3d.%-50s : %d"), {n, QStringLiteral("R%1").arg(n), FContents[n]});
    };

    Click(Button(page, "btnReadAll"));
    // Register 185 gives the low half and 186 the high half: (1 << 16) | 1 = 0x10001.
    EXPECT_EQ(line(186), total(186, 0x10001));
    EXPECT_EQ(line(196), plain(196));
    // With parameter 71 on, 196 and 197 form a pair: (2 << 16) + 0x1234 = 131072 + 4660 = 135732.
    // Register 196 opens the pair, so its own line carries no total.
    EXPECT_EQ(line(197), total(197, 135732));
    // 0x8000 in the high register's low half: a negative total.
    EXPECT_EQ(line(199), total(199, int32_t(0x80000005u)));

    // Switching the parameter off moves the pairs down by one, to 195/196 and 197/198. Now 196
    // closes a pair with (0x1234 << 16) | 7, and 197 opens one and is printed plain.
    device->SetModelParam(71, false);
    Click(Button(page, "btnReadAll"));
    EXPECT_EQ(line(196), total(196, int32_t(0x12340007)));
    EXPECT_EQ(line(197), plain(197));
    EXPECT_EQ(line(198), total(198, (5 << 16) | 2));
}

TEST_F(PageTest, ExtendedListingPrintsCountRegistersAsIntegers)
{
    TfmCashTotalizer page;
    // The rows show which numbers print as integers: 4228, 4243 and 4361 do, while their
    // neighbours 4244 and 4362 keep two decimals. 12.6 turns into 13, so the integer form rounds
    // and does not truncate.
    const struct
    {
        int number;
        Currency value;
        const char *text;
    } cases[] = {
        {4228, Currency(3.0), "3"},
        {4243, Currency(12.6), "13"},
        {4244, Currency(12.6), "12,60"},
        {4361, Currency(1.0), "1"},
        {4362, Currency(1.0), "1,00"},
        {4096, Currency(0.5), "0,50"},
    };
    for (const auto &c : cases)
        Register()->SetCashRegisterEx(c.number, QStringLiteral("R"), c.value);
    Click(Button(page, "btnReadExCashReg"));
    const QStringList lines = Lines(page.Memo);
    // Numbers 4096 to 4522 make 427 lines, so 4228 stands at index 3 + 132. Registers that were
    // given no value are listed too.
    ASSERT_EQ(lines.size(), 3 + 427);
    EXPECT_EQ(lines[1], " ДЕНЕЖНЫЕ РЕГИСТРЫ (К):");
    for (const auto &c : cases)
        EXPECT_EQ(lines[3 + c.number - 4096],
                  Format(QStringLiteral(" %3d.%-56s : %s"), {c.number, QStringLiteral("R"), QString::fromUtf8(c.text)}));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral(" 4522.")));
}

TEST_F(ListingTest, SynchronisationCallsTheStorageOnly)
{
    TfmCashTotalizer page;
    page.Memo->setPlainText(QStringLiteral("x"));
    Click(Button(page, "btnReadFNCounters"));
    // The whole log is compared, so a register read after the synchronisation would fail the test.
    EXPECT_EQ(device->Operations(), QStringList({"FNCountersSync"}));
}

TEST_F(PageTest, OperationRegistersEndWhereTheEmulatorSaysSo)
{
    // A count of 10 leaves registers 0 to 9; here the emulator itself ends the listing, not a
    // scripted 51.
    Register()->SetOperationRegisterCount(10);
    TfmWorkTotalizer page;
    Click(Button(page, "btnReadAll"));
    EXPECT_EQ(Lines(page.Memo).size(), 3 + 10);
}

} // namespace
