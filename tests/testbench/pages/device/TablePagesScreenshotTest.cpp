/*
 * Shows pages and the tables editor, fills most of them by pressing a report button, and expects
 * the layout check to find nothing. Check handles the pages at a fixed size; the editor is caught
 * through the driver's hook while its button click is being handled. Save writes a picture of
 * either kind when a folder is set.
 */
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "kelvo/fmuKelvoTables.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmCashTotalizer.h"
#include "testbench/pages/device/TfmMinimizeEF.h"
#include "testbench/pages/device/TfmNonClearableSumm.h"
#include "testbench/pages/device/TfmPrintCheckAttributeParams.h"
#include "testbench/pages/device/TfmTable.h"
#include "testbench/pages/device/TfmTotalizers.h"
#include "testbench/pages/device/TfmWorkTotalizer.h"
#include "testbench/pages/device/fmuTaxMapping.h"

namespace {

// Each page after a report passes the layout check; with SUITE_SCREENSHOTS
// set to a folder it is also saved there.
class TablePagesScreenshotTest : public PageTest
{
protected:
    void Check(QWidget &page, QSize size, const char *report)
    {
        page.resize(size);
        page.show();
        // Pressed after resizing and showing, so the layout is judged with the report's text in
        // place. A null report leaves the page as it was built.
        if (report)
            Click(Button(page, report));
        Save(page);
        EXPECT_EQ(LayoutCheck::PageFindings(&page, size), QStringList()) << page.objectName().toStdString();
    }

    // Static so that the captureless hook below can call it.
    static void Save(QWidget &w)
    {
        const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            // The object name becomes the file name, so widgets with equal names would overwrite
            // each other. A picture that cannot be written fails the test.
            EXPECT_TRUE(w.grab().save(QDir(folder).filePath(w.objectName() + ".png")));
        }
    }
};

TEST_F(TablePagesScreenshotTest, PagesShowEveryControl)
{
    TfmTable table;
    // An unsigned number field, whose read also prints the two limit lines and a ten-digit value.
    table.seTableNumber->setValue(17);
    table.seFieldNumber->setValue(12);
    Check(table, {600, 480}, "btnReadTable");
    TfmTotalizers totalizers;
    Check(totalizers, {600, 480}, "btnGetCashReg");
    TfmCashTotalizer cash;
    Check(cash, {600, 480}, "btnReadAll");
    TfmWorkTotalizer work;
    Check(work, {600, 480}, "btnReadAll");
    TfmMinimizeEF minimize;
    Check(minimize, {600, 480}, "btnReadValue");
    TfmPrintCheckAttributeParams attributes;
    Check(attributes, {600, 480}, "btnReadValue");
    TfmTaxMapping tax;
    Check(tax, {600, 480}, nullptr);
    TfmNonClearableSumm sums;
    Check(sums, {600, 480}, "btnReadAllNonClearableSumm");
}

TEST_F(TablePagesScreenshotTest, TablesEditor)
{
    TfmTable table;
    table.show();
    TKelvo::SetShowTablesHook([](TfmKelvoTables &dialog) {
        dialog.lstTables->setCurrentRow(1);
        dialog.show();
        Save(dialog);
        // The editor is checked at its own size, not at the 600 by 480 of the pages.
        EXPECT_EQ(LayoutCheck::PageFindings(&dialog, dialog.size()), QStringList());
        return 0;
    });
    Click(Button(table, "btnShowTablesDlg"));
    // The hook is static, so it would otherwise stay in force for later tests.
    TKelvo::SetShowTablesHook({});
}

} // namespace
