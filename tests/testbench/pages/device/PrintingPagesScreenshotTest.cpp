#include <QDir>
#include <gtest/gtest.h>

#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuDBSession.h"
#include "testbench/pages/device/fmuPrintAttribute.h"
#include "testbench/pages/device/fmuPrintBuffer.h"
#include "testbench/pages/device/fmuPrintHeader.h"
#include "testbench/pages/device/fmuPrintOperations.h"
#include "testbench/pages/device/fmuPrintTest.h"
#include "testbench/pages/device/fmuPrintText.h"
#include "testbench/pages/device/fmuTestEncoding.h"

namespace {

// Each printing page, after one of its actions, passes the layout check;
// with SUITE_SCREENSHOTS set to a folder it is also saved there.
class PrintingScreenshotTest : public PageTest
{
protected:
    void Check(QWidget &page, const char *button)
    {
        const QSize size(600, 480);
        page.resize(size);
        page.show();
        if (button)
            Click(Button(page, button));
        SaveAndCheckLayout(page, size);
    }
};

TEST_F(PrintingScreenshotTest, PagesShowEveryControl)
{
    TfmPrintText text;
    Check(text, "btnPrintString");
    TfmTestEncoding encoding;
    Check(encoding, "btnCodePageFR");
    TfmPrintHeader header;
    Check(header, "btnPrintDocumentTitle");
    TfmPrintAttribute attribute;
    Check(attribute, "btnPrintAttribute");
    TfmPrintOperations operations;
    Check(operations, "btnFeedDocument");
    TfmPrintBuffer buffer;
    Check(buffer, "btnReadPrintBuffer");
    TfmPrintTest tests;
    Check(tests, "btnStartSpeedPrintTest");
    TfmDBSession session;
    Register()->AddReceiptDocument({1, 1, 3, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), Currency(100)});
    Check(session, "btn1");
}

} // namespace
