/*
 * Shows the extended service page against the emulated register, with both queries answered, and
 * has its layout checked at 720 by 480.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuExtendedService.h"

namespace {

class ExtendedServiceScreenshotTest : public PageTest
{};

// After both queries, with their answers in the boxes.
TEST_F(ExtendedServiceScreenshotTest, PageShowsEveryControl)
{
    // Without a board version the query would end with 55 and leave its box empty.
    Register()->SetBoardFirmwareVersion("УМ 3.1");
    TfmExtendedService page;
    const QSize size{720, 480};
    page.resize(size);
    page.show();
    Click(Button(page, "btnGetFwVersion"));
    Click(Button(page, "btnFNOSUSupport"));
    EXPECT_EQ(page.edtOSUSupport->text(), "0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
    SaveAndCheckLayout(page, size);
}

} // namespace
