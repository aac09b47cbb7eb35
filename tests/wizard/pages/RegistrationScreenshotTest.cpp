/*
 * Shows filled registration pages in the main window and hands each to SaveAndCheckPage. The
 * operator, work-mode and confirmation pages come before the device is registered, the report page
 * after it, since that one displays what it reads back from the device.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "support/wizard/PageScreenshot.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuWorkMode.h"
#include "wizard/registration/untDriver.h"

namespace {

class RegistrationScreenshotTest : public WizardPageTest
{
};

} // namespace

// The operator, work-mode, confirmation and report pages filled, in the
// window; with SUITE_SCREENSHOTS set to a folder each is saved as PNG.
TEST_F(RegistrationScreenshotTest, PagesFilledInTheWindow)
{
    SetBusyStepTiming(2000, 1);
    TRegParams &p = Controller().RegParams;
    // Filled before the window exists, so the pages find the data in the controller when they are
    // shown.
    FillRegistrationData(p);

    TfmMain form;
    form.show();
    const TParamPageClass classes[] = {&TfmOFDParams::staticMetaObject, &TfmWorkMode::staticMetaObject,
                                       &TfmFiscalizationBefore::staticMetaObject};
    for (TParamPageClass cls : classes) {
        const int index = form.Pages().PageIndexByClass(cls);
        SCOPED_TRACE(cls->className());
        form.ShowPage(index);
        SaveAndCheckPage(form, form.Pages().GetItem(index), QStringLiteral("-filled"));
    }
    p.RegisterDevice();
    FreeDriver();
    const int index = form.Pages().PageIndexByClass(&TfmFiscalizationInfo::staticMetaObject);
    form.ShowPage(index);
    // Lets pending events run, so the page has settled before its memo is read and the picture is
    // taken.
    QApplication::processEvents();
    TParamPage *page = form.Pages().GetItem(index);
    EXPECT_FALSE(qobject_cast<TfmFiscalizationInfo *>(page)->Memo->toPlainText().isEmpty());
    SaveAndCheckPage(form, page, QStringLiteral("-filled"));
    // Puts back the usual timing, which would otherwise stay changed for later tests.
    SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
}
