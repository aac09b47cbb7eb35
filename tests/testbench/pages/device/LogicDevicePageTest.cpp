/*
 * Exercises a page that manages the driver's list of logical devices: adding, enumerating,
 * deleting and activating them, and reading or writing their parameters. The controls are filled
 * first, a button passes them to the driver, and the results are read back from the same controls.
 * The checks also cover the list surviving a driver restart and the port list, whose positions are
 * one less than the port numbers.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "kelvo/emulator/Bench.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuLogicDevice.h"

namespace {

class LogicDevicePageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page.Initialize();
    }

    // Takes list positions, not port numbers: comIndex 4 means port 5. Returns the number the page
    // shows after the device was added.
    int Add(const QString &name, int comIndex, int baudIndex)
    {
        page.edtLDName->setText(name);
        page.cbComNumber->setCurrentIndex(comIndex);
        page.cbBaudRate->setCurrentIndex(baudIndex);
        Click(page.btnAddLD);
        return page.seLDNumber->value();
    }

    TfmLogicDevice page;
};

TEST_F(LogicDevicePageTest, AddShowsTheNewNumberAndTheDevicesComeBackAfterARestart)
{
    EXPECT_EQ(Add("first", 0, 6), 1);
    EXPECT_EQ(Add("second", 4, 2), 2);
    EXPECT_EQ(page.edtLDCount->text(), "2");

    FreeDriver(); // a restart of the driver reads the settings again
    // The index counts from 0 while device numbers start at 1, so index 1 is device 2. The name is
    // cleared so that "second" can only come from the driver.
    page.seLDIndex->setValue(1);
    page.edtLDName->clear();
    Click(page.btnEnumLD);
    EXPECT_EQ(page.edtLDName->text(), "second");
    EXPECT_EQ(page.seLDNumber->value(), 2);
    EXPECT_EQ(page.cbComNumber->currentIndex(), 4);
    EXPECT_EQ(page.cbBaudRate->currentIndex(), 2);

    page.seLDNumber->setValue(1);
    Click(page.btnDeleteLD);
    EXPECT_EQ(page.edtLDCount->text(), "1");
    Click(page.btnGetParamLD); // a failure still copies back
    EXPECT_EQ(int(Driver().ResultCode), KELVO_E_NOLD);
    EXPECT_EQ(page.edtLDCount->text(), "1");
}

TEST_F(LogicDevicePageTest, TheActiveDevicesConnectionIsUsedByTheNextConnect)
{
    Bench::Instance().Place(BenchConnection::Serial(5, 2));
    Add("remote", 4, 2);
    // This test places no device at port 9. Connect succeeds because activating the logical device
    // replaces the port with its own, 5.
    Driver().ComNumber = 9;
    Click(page.btnSetActiveLD);
    EXPECT_EQ(int(Driver().ResultCode), 0);
    EXPECT_EQ(Driver().Connect(), 0);
    // Set to 0 so that the 1 checked below must have been read back.
    page.seLDNumber->setValue(0);
    Click(page.btnGetActiveLD);
    EXPECT_EQ(page.seLDNumber->value(), 1);
}

TEST_F(LogicDevicePageTest, ComNumberZeroSelectsNoPortAndTheWriteOrders)
{
    auto device = UseScriptedDevice();
    device->OnCall(KelvoOp::GetParamLD, [](KelvoState &s) {
        s.LDComNumber = 0;
        return 0;
    });
    page.cbComNumber->setCurrentIndex(3);
    Click(page.btnGetParamLD);
    // Position = port - 1, so port 0 gives -1, which a combo box treats as no selection.
    EXPECT_EQ(page.cbComNumber->currentIndex(), -1);

    page.edtLDName->setText(QStringLiteral("n"));
    page.cbComNumber->setCurrentIndex(1);
    page.cbBaudRate->setCurrentIndex(3);
    page.edtComputerName->setText(QStringLiteral("pc"));
    page.seTimeout->setValue(5);
    page.seLDNumber->setValue(4);
    device->ClearLog();
    page.edtLDName->setText(QStringLiteral("keep"));
    Click(page.btnSetParamLD);
    // The number goes first, then the parameters, then the command. Position 1 is sent as port 2,
    // while the baud rate position is passed unchanged.
    EXPECT_EQ(device->Sequence(), QStringList({"LDNumber=4", "LDName=keep", "LDBaudrate=3", "LDComNumber=2",
                                               "LDComputerName=pc", "LDTimeout=5", "SetParamLD"}));
    EXPECT_EQ(page.edtLDName->text(), "keep");
}

} // namespace
