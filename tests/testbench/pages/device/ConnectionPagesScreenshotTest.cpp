/*
 * Opens five device pages one after another at a fixed size, runs one action on each and passes
 * the result to the layout check. All of them share the fixture's driver and register.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuCommand.h"
#include "testbench/pages/device/fmuConnection.h"
#include "testbench/pages/device/fmuIBMPrinter.h"
#include "testbench/pages/device/fmuLogicDevice.h"
#include "testbench/pages/device/fmuPrintServer.h"

namespace {

// Each page after one of its actions passes the layout check; with
// SUITE_SCREENSHOTS set to a folder it is also saved there.
class ConnectionPagesScreenshotTest : public PageTest
{
protected:
    void Check(TPage &page, QPushButton *action)
    {
        const QSize size(600, 480);
        page.Initialize();
        page.resize(size);
        page.show();
        // Clicked after the page is shown and before the check, so the layout is judged with the
        // action's results in the controls.
        Click(action);
        SaveAndCheckLayout(page, size);
    }
};

TEST_F(ConnectionPagesScreenshotTest, PagesShowEveryControl)
{
    TfmConnection connection;
    Check(connection, connection.btnConnect);
    TfmCommand command;
    Check(command, command.btnSend);
    TfmIBMPrinter printer;
    // Gives the register a status to return before the page asks for it.
    Register()->SetIBMStatus(IBMPrinterStatus{});
    Check(printer, printer.btnGetIBMStatus);
    TfmPrintServer server;
    Check(server, server.btnLockPort);
    TfmLogicDevice devices;
    Check(devices, devices.btnAddLD);
}

} // namespace
