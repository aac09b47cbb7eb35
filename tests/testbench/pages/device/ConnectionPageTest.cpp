/*
 * Checks how the connection page moves values between its controls and the driver. Tests that need
 * a real answer place an emulated register on the bench at a given port and rate; tests of write
 * order use a scripted device that logs each property write and operation. The page is initialized
 * once per test, and showing it again makes it read the driver.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "kelvo/emulator/Bench.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuConnection.h"

namespace {

class ConnectionPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page.Initialize();
    }

    void Show()
    {
        // A visible page gets no new show event, so it is hidden first.
        page.hide();
        page.show();
    }

    void SelectInterface(int index)
    {
        page.cbPortNumber->setCurrentIndex(index);
        // Changing the index from code does not emit activated, which a combo box sends only for a
        // user's choice, so the signal is sent by hand.
        emit page.cbPortNumber->activated(index);
    }

    TfmConnection page;
};

TEST_F(ConnectionPageTest, ShowingWithoutADriverCreatesNoneAndChangesNothing)
{
    FreeDriver();
    // The values 77 and 4 are markers that any read of driver settings would overwrite.
    page.seTimeout->setValue(77);
    page.cbCOMNumber->setCurrentIndex(4);
    Show();
    page.UpdatePage();
    EXPECT_FALSE(DriverExists());
    EXPECT_EQ(page.seTimeout->value(), 77);
    EXPECT_EQ(page.cbCOMNumber->currentIndex(), 4);
    EXPECT_EQ(page.cbCOMNumber->count(), 256);
    EXPECT_EQ(page.cbCOMNumber->itemText(255), "COM256");
}

TEST_F(ConnectionPageTest, ConnectReachesTheRegisterOnlyAtItsPortAndRate)
{
    // The register sits at COM3 and rate 2. The box counts from zero, so index 2 means COM3.
    Bench::Instance().Place(BenchConnection::Serial(3, 2));
    page.cbCOMNumber->setCurrentIndex(2);
    page.cbBaudRate->setCurrentIndex(2);
    Click(page.btnConnect);
    EXPECT_TRUE(page.chkConnected->isChecked());
    EXPECT_EQ(int(Driver().ResultCode), 0);

    Click(page.btnDisconnect);
    EXPECT_FALSE(page.chkConnected->isChecked());
    // Only the rate changes, so the lost link is due to the rate alone.
    page.cbBaudRate->setCurrentIndex(4);
    Click(page.btnConnect);
    EXPECT_FALSE(page.chkConnected->isChecked());
    EXPECT_EQ(int(Driver().ResultCode), KELVO_E_NOLINK);
}

TEST_F(ConnectionPageTest, TickingTheBoxWithoutARegisterShowsItClear)
{
    Bench::Instance().Clear();
    Click(page.btnConnect);
    // The click itself ticks the box; the page has to clear it again after the failed connect.
    page.chkConnected->click();
    EXPECT_FALSE(page.chkConnected->isChecked());
    EXPECT_EQ(int(Driver().ResultCode), KELVO_E_NOLINK);
}

TEST_F(ConnectionPageTest, TheTcpControlsFollowTheChosenInterface)
{
    EXPECT_FALSE(page.seTCPPortCode->isEnabled());
    SelectInterface(4);
    EXPECT_TRUE(page.seTCPPortCode->isEnabled());
    EXPECT_TRUE(page.edtTCPPortReal->isEnabled());
    SelectInterface(2);
    EXPECT_FALSE(page.seTCPPortCode->isEnabled());
    EXPECT_FALSE(page.edtTCPPortReal->isEnabled());
}

TEST_F(ConnectionPageTest, ShowReadsTheDriverSettings)
{
    // Only COM1 to COM256 are in the list: 0 and 300 leave the box without a selection, and 5
    // selects index 4.
    const struct
    {
        int tcpPort;
        int comNumber;
        int code;
        QString real;
        int comIndex;
    } cases[] = {
        {12345, 0, 57, "12345", -1},
        {12345, 300, 57, "12345", -1},
        {48, 5, 0, "48", 4},
    };
    for (const auto &c : cases) {
        Driver().TCPPort = c.tcpPort;
        Driver().ComNumber = c.comNumber;
        Show();
        EXPECT_EQ(page.seTCPPortCode->value(), c.code) << c.tcpPort;
        EXPECT_EQ(page.edtTCPPortReal->text(), c.real);
        EXPECT_EQ(page.cbCOMNumber->currentIndex(), c.comIndex) << c.comNumber;
    }
}

TEST_F(ConnectionPageTest, ATypedCodeAbove255IsCutToItsLowByte)
{
    // 313 is 256 + 57, so it gives the same port as 57.
    const struct
    {
        int code;
        int port;
    } cases[] = {{313, 12345}, {0, 48}, {57, 12345}};
    auto device = UseScriptedDevice();
    for (const auto &c : cases) {
        page.seTCPPortCode->setValue(c.code);
        Click(page.btnConnect);
        EXPECT_EQ(int(Driver().TCPPort), c.port) << c.code;
    }
}

TEST_F(ConnectionPageTest, AFailingGetKeepsTheControlsAndRefreshesTheBox)
{
    auto device = UseScriptedDevice();
    device->SetResults(KelvoOp::GetExchangeParam, {-1});
    Driver().Connected = true;
    device->OnCall(KelvoOp::GetExchangeParam, [](KelvoState &s) {
        s.Timeout = 999;
        s.Connected = false;
        return 0;
    });
    // Both controls differ from what the callback puts into the state, 999 and not connected. The
    // timeout that stays at 50 and the box that turns clear show which of them the page reads
    // after a failure.
    page.seTimeout->setValue(50);
    page.chkConnected->setChecked(true);
    Click(page.btnGetExchangeParam);
    EXPECT_EQ(page.seTimeout->value(), 50);
    EXPECT_FALSE(page.chkConnected->isChecked());
}

TEST_F(ConnectionPageTest, ExchangeParametersArePerInterfaceOfTheRegister)
{
    // The driver's rate is also the link's: the register answers at both.
    Bench::Instance().Put(BenchConnection::Serial(1, 3), Bench::Instance().DefaultRegister());
    Bench::Instance().Put(BenchConnection::Serial(1, 0), Bench::Instance().DefaultRegister());
    SelectInterface(4);
    page.seTimeout->setValue(250);
    page.cbBaudRate->setCurrentIndex(3);
    page.seTCPPortCode->setValue(57);
    Click(page.btnSetExchangeParam);
    EXPECT_EQ(int(Driver().ResultCode), 0);
    // Overwrites the controls, so the values checked below can only come from the register.
    page.seTimeout->setValue(1);
    page.cbBaudRate->setCurrentIndex(0);
    page.seTCPPortCode->setValue(0);
    SelectInterface(0);
    Click(page.btnGetExchangeParam);
    // Interface 0 still has 100, so the 250 set for interface 4 did not spill over.
    EXPECT_EQ(page.seTimeout->value(), 100);
    SelectInterface(4);
    Click(page.btnGetExchangeParam);
    EXPECT_EQ(page.seTimeout->value(), 250);
    EXPECT_EQ(page.cbBaudRate->currentIndex(), 3);
    EXPECT_EQ(page.seTCPPortCode->value(), 57);
}

TEST_F(ConnectionPageTest, WriteOrdersOfTheButtons)
{
    // The expected lists fix the order as well as the values: Connect writes the rate before the
    // timeout, SetExchangeParam the other way round. COM index 1 is written as 2, and interface
    // index 4 as port number 128.
    auto device = UseScriptedDevice();
    page.cbCOMNumber->setCurrentIndex(1);
    page.cbBaudRate->setCurrentIndex(6);
    page.seTimeout->setValue(150);
    page.seTCPPortCode->setValue(57);
    page.seConnectionTimeout->setValue(3000);
    SelectInterface(4);
    const struct
    {
        QPushButton *button;
        QStringList sequence;
    } cases[] = {
        {page.btnConnect, {"ComNumber=2", "BaudRate=6", "Timeout=150", "TCPPort=12345", "Connect"}},
        {page.btnSetExchangeParam,
         {"Timeout=150", "BaudRate=6", "TCPPort=12345", "PortNumber=128", "SetExchangeParam"}},
        {page.btnGetExchangeParam, {"PortNumber=128", "GetExchangeParam"}},
        {page.btnWaitConnection, {"ConnectionTimeout=3000", "WaitConnection"}},
        {page.btnWaitForPrinting, {"ConnectionTimeout=3000", "WaitForPrinting"}},
        {page.btnWaitForCheckClose, {"ConnectionTimeout=3000", "WaitForCheckClose"}},
    };
    for (const auto &c : cases) {
        // Leaves only this button's writes in the log. Values are written on each click even when
        // unchanged, as the three waits show with 3000.
        device->ClearLog();
        Click(c.button);
        EXPECT_EQ(device->Sequence(), c.sequence) << c.button->objectName().toStdString();
    }
}

} // namespace
