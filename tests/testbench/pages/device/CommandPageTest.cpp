/*
 * Checks the raw command page in two ways: a scripted device returns chosen result codes and
 * records what the page wrote, while the default emulated register shows what really arrives. A
 * script has to be set up before the button is clicked, because the exchange runs within the
 * click.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuCommand.h"

namespace {

class CommandPageTest : public PageTest
{
protected:
    TfmCommand page;
};

TEST_F(CommandPageTest, ScanListsEveryCodeAnswered55ButNever16)
{
    auto device = UseScriptedDevice();
    device->SetDefaultResult(KelvoOp::ExchangeBytes, 55);
    Click(page.btnSupportedCommands);
    const QStringList lines = Lines(page.memOut);
    // Of the 256 codes 00 to FF one is skipped, which leaves 255, and the heading makes 256 lines.
    ASSERT_EQ(lines.size(), 256);
    EXPECT_EQ(lines.first(), "Неподдерживаемые команды");
    EXPECT_FALSE(lines.contains("16"));
    EXPECT_EQ(lines.last(), "FF");
    // Two hex digits, so each probe sends a single byte.
    for (const ScriptedCall &c : device->Calls())
        EXPECT_EQ(c.state.TransferBytes.size(), 2);
}

TEST_F(CommandPageTest, ANegativeResultEndsTheScan)
{
    auto device = UseScriptedDevice();
    device->SetDefaultResult(KelvoOp::ExchangeBytes, -1);
    Click(page.btnSupportedCommands);
    // The result -1 is shown as 32-bit hex.
    EXPECT_EQ(Lines(page.memOut), QStringList({"Неподдерживаемые команды", "Error: FFFFFFFF"}));
    EXPECT_EQ(device->CallCount(KelvoOp::ExchangeBytes), 1);
}

TEST_F(CommandPageTest, AnEmptyCommandIsStillSentAndTheAnswerCopiedBack)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::ExchangeBytes, [](KelvoState &s) {
        s.TransferBytes = QStringLiteral("AA");
        return 51;
    });
    page.edtTxData->clear();
    Click(page.btnSend);
    EXPECT_EQ(device->Sequence(), QStringList({"BinaryConversion=1", "TransferBytes=", "ExchangeBytes"}));
    EXPECT_EQ(page.edtRxData->text(), "AA");
}

TEST_F(CommandPageTest, MalformedHexReachesNoCommandOfTheRegister)
{
    // G is no hex digit, so the driver reports 51 and the register sees nothing.
    page.edtTxData->setText(QStringLiteral("1G"));
    Click(page.btnSend);
    EXPECT_EQ(int(Driver().ResultCode), 51);
    EXPECT_TRUE(Register()->Commands().isEmpty());
}

TEST_F(CommandPageTest, AFailedPingLeavesBothBoxes)
{
    // A marker: it stays after the failed ping and is replaced after the good one.
    page.edtPingResult->setText(QStringLiteral("a"));
    page.edtURL->setText(QStringLiteral("bad name!"));
    Click(page.TntBitBtn1);
    EXPECT_EQ(page.edtPingResult->text(), "a");
    page.edtURL->setText(QStringLiteral("host.local"));
    Click(page.TntBitBtn1);
    EXPECT_EQ(page.edtPingResult->text(), "0");
}

} // namespace
