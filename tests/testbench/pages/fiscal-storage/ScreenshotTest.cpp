#include <QDir>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/fiscal-storage/fmuFN.h"
#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

namespace {

// With SUITE_SCREENSHOTS set to a folder, grabs each page after a report.
class ScreenshotTest : public FiscalPageTest
{
};

TEST_F(ScreenshotTest, PagesPassTheLayoutCheck)
{
    TfmFN fn;
    EXPECT_EQ(LayoutCheck::PageFindings(&fn, {600, 560}), QStringList());
    TfmFNOFD ofd;
    EXPECT_EQ(LayoutCheck::PageFindings(&ofd, {760, 480}), QStringList());
}

TEST_F(ScreenshotTest, PagesShowEveryControl)
{
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    Fiscalize();
    TfmFN fn;
    fn.resize(600, 560);
    fn.show();
    Click(fn.btnFNGetStatus);
    EXPECT_TRUE(fn.grab().save(QDir(folder).filePath("fmFN.png")));
    TfmFNOFD ofd;
    ofd.resize(760, 480);
    ofd.show();
    Click(ofd.btnFNGetInfoExchangeStatus);
    EXPECT_TRUE(ofd.grab().save(QDir(folder).filePath("fmFNOFD.png")));
}

} // namespace
