/*
 * Shows each of the file and device pages in turn against the emulated register and runs the
 * layout check on it. Where a button name is passed to ShowAndCheck, the page is checked with the
 * results of that action; with nullptr it is checked as prepared.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "support/LayoutCheck.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmAuthKey.h"
#include "testbench/pages/device/TfmFont.h"
#include "testbench/pages/device/TfmLoader.h"
#include "testbench/pages/device/TfmSDCard.h"
#include "testbench/pages/device/TfmWares.h"
#include "testbench/pages/device/fmuRNM.h"

namespace {

// Each page after an action passes the layout check; with SUITE_SCREENSHOTS
// set to a folder it is also saved there.
class FilePagesScreenshotTest : public PageTest {};

TEST_F(FilePagesScreenshotTest, PagesShowEveryControl)
{
    TfmFont font;
    ShowAndCheck(font, "btnGetFontsMetrics");
    TfmSDCard card;
    // Shown by hand, since no action runs on this page that could bring the label up.
    card.lblSuccess->show();
    ShowAndCheck(card, nullptr);
    WareRecord w;
    w.price = Currency(99.9);
    // The record has to be stored before the page asks for ware 1.
    Register()->SetWare(1, w);
    TfmWares wares;
    wares.edtWareCode->setValue(1);
    ShowAndCheck(wares, "btnGetWareBaseCashRegs");
    TfmLoader loader;
    ShowAndCheck(loader, "btnReadLoaderVersion");
    TfmAuthKey key;
    key.edtAuthKey->setText("0011");
    ShowAndCheck(key, nullptr);
    TfmRNM rnm;
    ShowAndCheck(rnm, "btnOpenDrawer");
}

} // namespace
