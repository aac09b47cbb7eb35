/*
 * Lays out the archive page at 720 by 560 with a full percentage label and checks the result.
 */
#include <QLabel>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"

namespace {

TEST_F(FiscalPageTest, FNArchivePageIsTidy)
{
    TfmFNArchive page;
    page.resize(720, 560);
    page.show();
    page.lblPercent->setText(QStringLiteral("100 %"));
    SaveAndCheckLayout(page, {720, 560});
}

} // namespace
