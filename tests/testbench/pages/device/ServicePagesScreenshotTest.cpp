/*
 * Opens the service pages one after another and runs the layout check on them. A page that shows a
 * report is given the name of the button to click first; the others are checked as they open or
 * with a preset text.
 */
#include <QDir>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmCashCore.h"
#include "testbench/pages/device/TfmCashDrawer.h"
#include "testbench/pages/device/TfmDateTime.h"
#include "testbench/pages/device/TfmFindDevice.h"
#include "testbench/pages/device/TfmMono.h"
#include "testbench/pages/device/TfmPresenter.h"
#include "testbench/pages/device/TfmReboot.h"
#include "testbench/pages/device/TfmResetSettings.h"
#include "testbench/pages/device/TfmWriteSerial.h"
#include "testbench/pages/device/fmuCashControl.h"

namespace {

// Each page, after its main button where it reports, passes the layout
// check; with SUITE_SCREENSHOTS set to a folder it is also saved there.
class ServicePagesScreenshotTest : public PageTest {};

TEST_F(ServicePagesScreenshotTest, PagesShowEveryControl)
{
    TfmDateTime dateTime;
    ShowAndCheck(dateTime);
    TfmWriteSerial writeSerial;
    ShowAndCheck(writeSerial);
    TfmResetSettings resetSettings;
    ShowAndCheck(resetSettings);
    TfmCashDrawer cashDrawer;
    ShowAndCheck(cashDrawer);
    TfmReboot reboot;
    ShowAndCheck(reboot);
    TfmFindDevice findDevice;
    ShowAndCheck(findDevice, "btnRead");
    // Has to be set before the status button is clicked, as the emulated register answers from its
    // model parameters.
    Register()->SetModelParam(18, true);
    TfmPresenter presenter;
    ShowAndCheck(presenter, "btnGetECRStatus");
    TfmCashCore cashCore;
    // The code must be in the box before the click, which looks up its description.
    cashCore.findChild<QSpinBox *>("edtErrorCode")->setValue(125);
    ShowAndCheck(cashCore, "btnOpenDrawer");
    TfmMono mono;
    ShowAndCheck(mono, "btnGenerateMonoToken");
    TfmCashControl cashControl{nullptr, QHostAddress(QHostAddress::LocalHost)};
    // The memo is filled by hand, since no button is clicked on this page.
    cashControl.Memo->setPlainText(QStringLiteral("Чек 1\nЧек 2"));
    ShowAndCheck(cashControl);
}

} // namespace
