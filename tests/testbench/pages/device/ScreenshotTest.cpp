#include <QDir>
#include <gtest/gtest.h>

#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuDeviceStatus.h"
#include "testbench/pages/device/fmuFullStatus.h"
#include "testbench/pages/device/fmuReports.h"

namespace {

// Each page after a report passes the layout check; with SUITE_SCREENSHOTS
// set to a folder it is also saved there.
class DeviceScreenshotTest : public PageTest
{
protected:
    void Check(QWidget &page, QSize size, QPushButton *report)
    {
        page.resize(size);
        page.show();
        Click(report);
        SaveAndCheckLayout(page, size);
    }
};

TEST_F(DeviceScreenshotTest, PagesShowEveryControl)
{
    TfmDeviceStatus status;
    Check(status, {600, 480}, status.btnEcrStatus);
    TfmFullStatus full;
    Check(full, {600, 480}, full.btnFullEcrStatus);
    TfmReports reports;
    Storage([](EmulatedFiscalStorage &fs) { fs.AddRegistration(FiscalRegistration{}, false); });
    Check(reports, {600, 480}, reports.btnBuildCalculationStateReport);
}

} // namespace
