#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "support/LayoutCheck.h"
#include "WizardPageFixture.h"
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
    FillRegistrationData(p);

    TfmMain form;
    form.show();
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    const TParamPageClass classes[] = {&TfmOFDParams::staticMetaObject, &TfmWorkMode::staticMetaObject,
                                       &TfmFiscalizationBefore::staticMetaObject};
    for (TParamPageClass cls : classes) {
        const int index = form.Pages().PageIndexByClass(cls);
        SCOPED_TRACE(cls->className());
        form.ShowPage(index);
        QApplication::processEvents();
        TParamPage *page = form.Pages().GetItem(index);
        // The picture first: the check resizes the page.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1-filled.png").arg(page->objectName()))));
        }
        EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
    }
    p.RegisterDevice();
    FreeDriver();
    const int index = form.Pages().PageIndexByClass(&TfmFiscalizationInfo::staticMetaObject);
    form.ShowPage(index);
    QApplication::processEvents();
    TParamPage *page = form.Pages().GetItem(index);
    EXPECT_FALSE(qobject_cast<TfmFiscalizationInfo *>(page)->Memo->toPlainText().isEmpty());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1-filled.png").arg(page->objectName()))));
    }
    EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
    SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
}
