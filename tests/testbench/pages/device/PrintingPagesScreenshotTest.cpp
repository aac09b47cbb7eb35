/*
 * Puts a range of printing pages through the shared layout check, one after the other, on a single
 * driver and emulated register. Each page is handed over with the object name of the button to
 * press, so the check sees the page as it looks after that action and not just as it was built.
 */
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
class PrintingScreenshotTest : public PageTest {};

TEST_F(PrintingScreenshotTest, PagesShowEveryControl)
{
    // The pages are locals of one test, so those already checked stay alive until its end.
    TfmPrintText text;
    ShowAndCheck(text, "btnPrintString");
    TfmTestEncoding encoding;
    ShowAndCheck(encoding, "btnCodePageFR");
    TfmPrintHeader header;
    ShowAndCheck(header, "btnPrintDocumentTitle");
    TfmPrintAttribute attribute;
    ShowAndCheck(attribute, "btnPrintAttribute");
    TfmPrintOperations operations;
    ShowAndCheck(operations, "btnFeedDocument");
    TfmPrintBuffer buffer;
    ShowAndCheck(buffer, "btnReadPrintBuffer");
    TfmPrintTest tests;
    ShowAndCheck(tests, "btnStartSpeedPrintTest");
    TfmDBSession session;
    // Added before the page is checked, so that the register already holds a receipt document when
    // the button is pressed.
    Register()->AddReceiptDocument({1, 1, 3, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), Currency(100)});
    ShowAndCheck(session, "btn1");
}

} // namespace
