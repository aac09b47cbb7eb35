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
class ServicePagesScreenshotTest : public PageTest
{
protected:
    void Check(QWidget &page, const char *button = nullptr)
    {
        const QSize size{600, 480};
        page.resize(size);
        page.show();
        if (button)
            Click(Button(page, button));
        SaveAndCheckLayout(page, size);
    }
};

TEST_F(ServicePagesScreenshotTest, PagesShowEveryControl)
{
    TfmDateTime dateTime;
    Check(dateTime);
    TfmWriteSerial writeSerial;
    Check(writeSerial);
    TfmResetSettings resetSettings;
    Check(resetSettings);
    TfmCashDrawer cashDrawer;
    Check(cashDrawer);
    TfmReboot reboot;
    Check(reboot);
    TfmFindDevice findDevice;
    Check(findDevice, "btnRead");
    Register()->SetModelParam(18, true);
    TfmPresenter presenter;
    Check(presenter, "btnGetECRStatus");
    TfmCashCore cashCore;
    cashCore.findChild<QSpinBox *>("edtErrorCode")->setValue(125);
    Check(cashCore, "btnOpenDrawer");
    TfmMono mono;
    Check(mono, "btnGenerateMonoToken");
    TfmCashControl cashControl{nullptr, QHostAddress(QHostAddress::LocalHost)};
    cashControl.Memo->setPlainText(QStringLiteral("Чек 1\nЧек 2"));
    Check(cashControl);
}

} // namespace
