/*
 * Checks the layout of the firmware update page with sample text in its file name and status
 * boxes; no update is started.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmFirmwareUpdate.h"

namespace {

class FirmwareUpdateScreenshotTest : public PageTest
{};

TEST_F(FirmwareUpdateScreenshotTest, PageShowsEveryControl)
{
    TfmFirmwareUpdate page;
    page.edtFileName->setText("/home/user/firmware/update.bin");
    page.edtFWUpdateStatus->setText("1, Идет обновление прошивки");
    ShowAndCheck(page);
}

} // namespace
