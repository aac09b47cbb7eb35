/*
 * Fills the scanner page by a search, a key reading and a status request, then hands it to
 * SaveAndCheckLayout at 600 by 480.
 */
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "testbench/pages/fiscal-storage/TfmServiceSorvel.h"

namespace {

TEST_F(FiscalPageTest, ServiceSorvelScreenshotShowsEveryControlTidily)
{
    EmulatedScanner scanner;
    scanner.comNumber = 3;
    Register()->SetScanner(scanner);
    TfmServiceSorvel page;
    page.resize(600, 480);
    page.show();
    Click(page.btnSearchScanner);
    Click(page.btnMCScannerReadKey);
    Click(page.btnMCScannerGetLastMCStatus);
    SaveAndCheckLayout(page, {600, 480});
}

} // namespace
