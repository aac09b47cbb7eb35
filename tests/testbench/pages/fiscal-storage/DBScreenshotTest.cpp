/*
 * Requests document 3 from a filled storage on the database page and has ShowAndCheck examine the
 * page's layout.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "support/kelvo/FilledStorage.h"
#include "testbench/pages/fiscal-storage/fmuDB.h"

namespace {

TEST_F(FiscalPageTest, DBScreenshotShowsEveryControlTidily)
{
    FillStorage(*Register(), Driver(), 3);
    TfmDB page;
    page.edtDocumentNumber->setText(QStringLiteral("3"));
    ShowAndCheck(page, "btnDBFindDocument");
}

} // namespace
