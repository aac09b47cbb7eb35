#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmReadDump.h"
#include "testbench/pages/device/fmuConnectionTest.h"
#include "testbench/pages/device/fmuDump.h"
#include "testbench/pages/device/fmuTest.h"

namespace {

// The three pages with worker threads and the dump viewer pass the layout
// check; with SUITE_SCREENSHOTS set they are saved there.
class WorkerPagesScreenshotTest : public PageTest {};

TEST_F(WorkerPagesScreenshotTest, PagesShowEveryControl)
{
    TfmConnectionTest connection;
    ShowAndCheck(connection);
    TfmTest stress;
    ShowAndCheck(stress);
    Register()->SetDump(0, {QByteArray::fromHex("000102030405060708090A0B0C0D0E0F1011")});
    TfmReadDump dump;
    dump.Initialize();
    dump.show();
    Click(dump.btnDampRequest);
    Click(dump.btnGetData);
    ShowAndCheck(dump);

    TfmDump viewer;
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes.append(char(i * 7));
    viewer.SetDump(bytes);
    viewer.show();
    SaveAndCheckLayout(viewer, viewer.size());
}

} // namespace
