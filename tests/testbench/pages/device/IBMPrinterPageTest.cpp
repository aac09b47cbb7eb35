/*
 * Checks the text made from a printer's status bytes and flags. The report function is first
 * called directly with hand-filled values, which reaches bit patterns and odd values without a
 * device. The page is then driven through its long and short status buttons, with the emulated
 * register supplying the data and a scripted device supplying the failure.
 */
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuIBMPrinter.h"

namespace {

// Returns the lines between a status byte's heading and the next line of dashes. A heading that is
// not found gives -1, so i starts at 0 and the condition i >= 1 yields an empty block instead of
// lines from the top.
QStringList BlockOf(const QStringList &lines, const QString &byteLine)
{
    const int start = lines.lastIndexOf(byteLine);
    QStringList block;
    for (int i = start + 1; i >= 1 && i < lines.size() && !lines[i].startsWith(QLatin1Char('-')); ++i)
        block.append(lines[i]);
    return block;
}

TEST(IBMStatusReportTest, StatusBytesBitsAndShiftStart)
{
    TIBMStatusValues v;
    // Element n describes byte n + 1. 255 sets all eight bits, 0x80 only bit 7, and 5 sets bits 0
    // and 2.
    v.bytes = {255, 0, 0x80, 9, 0, 3, 0, 5};
    // Day, month, year, hour, minute and second. The seconds value 0x105 has to print as 05, so
    // only its low byte counts.
    v.sessionStart = {5, 3, 24, 9, 7, 0x105};
    const QStringList lines = IBMStatusReport(v, true);
    EXPECT_TRUE(lines.contains("05.03.24   Дата начала открытой смены"));
    EXPECT_TRUE(lines.contains("09:07:05   Время начала открытой смены"));

    // Not every byte is shown bit by bit: byte 4 has no lines under its heading and byte 6 has one
    // fixed text.
    const struct
    {
        QString byteLine;
        QStringList block;
    } cases[] = {
        {"Байт состояния 1: 255 = 0xFFh",
         {"1.0 [x] Command complete", "1.1 [x] Cash receipt right home position", "1.2 [x] Left home position",
          "1.3 [x] Document right home position", "1.4 [x] Reserved. Always 0", "1.5 [x] Ribbon cover open",
          "1.6 [x] Cash receipt print error", "1.7 [x] Command reject"}},
        {"Байт состояния 4: 9 = 0x9h", {}},
        {"Байт состояния 6: 3 = 0x3h", {"    Contains the current line count"}},
        {"Байт состояния 8: 5 = 0x5h",
         {"8.0 [x] Fiscal offline mode", "8.1 [ ] Fiscal offline mode", "8.2 [x] Fiscal offline mode",
          "8.3 [ ] Reserved", "8.4 [ ] Reserved", "8.5 [ ] Reserved", "8.6 [ ] Reserved", "8.7 [ ] Reserved"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BlockOf(lines, c.byteLine), c.block) << c.byteLine.toStdString();
    EXPECT_TRUE(BlockOf(lines, "Байт состояния 3: 128 = 0x80h").contains("3.7 [x] Command complete"));
}

class IBMPrinterPageTest : public PageTest
{
protected:
    TfmIBMPrinter page;
};

TEST_F(IBMPrinterPageTest, LongReportOfTheEmulatedRegister)
{
    IBMPrinterStatus s;
    s.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    // 0x0A = 8 + 2, so bits 1 and 3 mark the second and fourth lines of the flag list.
    s.flags = 0x0A;
    s.documentNumber = 42;
    s.lastReceipts = {10, 11, 12, 13};
    s.sessionStart = {5, 3, 24, 8, 30, 0};
    s.sessionNumber = 7;
    Register()->SetIBMStatus(s);
    Click(page.btnGetIBMStatus);
    const QStringList lines = Lines(page.Memo);
    ASSERT_GE(lines.size(), 30);
    // Values set above are mixed with the emulator's own, such as operator, date, time and cash.
    // The four receipt counters differ, so a swapped pair would show.
    EXPECT_EQ(lines.mid(0, 12),
              QStringList({"30         Номер оператора", "01.03.2024 Текущая дата", "10:00:00   Текущее время",
                           "7          Последняя закрытая смена", "42         Номер документа",
                           "10         Количество чеков продаж", "11         Количество чеков покупок",
                           "12         Количество чеков возврата продаж", "13         Количество чеков возврата покупок",
                           "05.03.24   Дата начала открытой смены", "08:30:00   Время начала открытой смены",
                           "0,00       Наличные в кассе"}));
    // Index 12 closes the fixed part, which puts the heading of byte 1 at 13.
    EXPECT_EQ(lines.mid(12, 10).first(), "-------------------------------------");
    EXPECT_EQ(lines[13], "Байт состояния 1: 1 = 0x1h");
    const int flags = lines.indexOf("Флаги: 10");
    ASSERT_GT(flags, 0);
    EXPECT_EQ(lines.mid(flags + 1, 5), QStringList({"[ ] Сериализована", "[x] Фискализирована", "[ ] Активизирована",
                                                    "[x] Смена открыта", "[ ] 24 часа кончились"}));
    EXPECT_EQ(lines.last(), "-------------------------------------");
}

TEST_F(IBMPrinterPageTest, ShortReportAndFailures)
{
    IBMPrinterStatus s;
    // The short report takes its flags from this separate field; bit 0 alone marks its first line.
    s.shortFlags = 1;
    Register()->SetIBMStatus(s);
    Click(page.btnGetShortIBMStatus);
    QStringList lines = Lines(page.Memo);
    EXPECT_EQ(lines.first(), "Номер оператора: 30");
    EXPECT_EQ(lines.mid(11, 2), QStringList({"Флаги: 1", "[x] Буфер печати пуст"}));

    auto device = UseScriptedDevice();
    device->SetResults(KelvoOp::GetIBMStatus, {-1});
    Click(page.btnGetIBMStatus);
    // The memo still held the short report, so an empty list shows that a failed request clears
    // it.
    EXPECT_EQ(Lines(page.Memo), QStringList());
    EXPECT_FALSE(page.Memo->isReadOnly());
}

} // namespace
