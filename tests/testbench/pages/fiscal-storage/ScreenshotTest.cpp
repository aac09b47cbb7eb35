/*
 * Opens fiscal storage pages at fixed sizes and compares the list of layout findings with an empty
 * one, so a finding appears in the failure message. Two of the pages are checked as built in one
 * test and pictured in another, which needs SUITE_SCREENSHOTS. The registration, receipt and agent
 * pages have check and picture in one test, where the variable decides only whether a PNG is
 * written.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "shared/fmuReasonCodes.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"
#include "testbench/pages/fiscal-storage/TfmFNFiscalization.h"
#include "testbench/pages/fiscal-storage/TfmFNOperation.h"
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
    // The skip comes before Fiscalize(), so without a folder the test does no work and is reported
    // as skipped instead of passed.
    if (folder.isEmpty())
        GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    Fiscalize();
    TfmFN fn;
    fn.resize(600, 560);
    fn.show();
    Click(Button(fn, "btnFNGetStatus"));
    // save() returns false when the file can't be written, and it creates no folder, so a path
    // that doesn't exist fails here.
    EXPECT_TRUE(fn.grab().save(QDir(folder).filePath("fmFN.png")));
    TfmFNOFD ofd;
    ofd.resize(760, 480);
    ofd.show();
    Click(Button(ofd, "btnFNGetInfoExchangeStatus"));
    EXPECT_TRUE(ofd.grab().save(QDir(folder).filePath("fmFNOFD.png")));
}

// The layout check always runs; the picture is kept with SUITE_SCREENSHOTS set.
TEST_F(ScreenshotTest, RegistrationPageIsTidy)
{
    Register()->SetModelParam(32, 17);
    Fiscalize();
    TfmFNFiscalization page;
    EXPECT_EQ(LayoutCheck::PageFindings(&page, {740, 720}), QStringList());
    page.resize(740, 720);
    page.show();
    Click(page.btnFNGetFiscalizationResult);
    // Second check on the same page: the click has now filled in the report, and the longer texts
    // must fit as well.
    EXPECT_EQ(LayoutCheck::Findings(&page), QStringList());
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(page.grab().save(QDir(folder).filePath("fmFNFiscalization.png")));
    }
}

} // namespace

namespace {

// The receipt page after a closing, the agent page as it starts.
TEST_F(ScreenshotTest, ReceiptAndAgentPagesAreTidy)
{
    TfmFNOperation operation;
    EXPECT_EQ(LayoutCheck::PageFindings(&operation, {1000, 760}), QStringList());
    operation.resize(1000, 760);
    operation.show();
    Click(operation.btnFNGetClearableSumm);
    EXPECT_EQ(LayoutCheck::Findings(&operation), QStringList());
    TfmFNAgent agent;
    EXPECT_EQ(LayoutCheck::PageFindings(&agent, {800, 560}), QStringList());
    agent.resize(800, 560);
    agent.show();
    EXPECT_EQ(LayoutCheck::Findings(&agent), QStringList());
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(operation.grab().save(QDir(folder).filePath("fmFNOperation.png")));
        EXPECT_TRUE(agent.grab().save(QDir(folder).filePath("fmFNAgent.png")));
    }
}

} // namespace
