#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "support/LayoutCheck.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/registration/untDriver.h"

namespace {

class PageLayoutTest : public WizardPageTest
{
};

} // namespace

// Each page as the window shows it, with the window's own controls.
TEST_F(PageLayoutTest, EveryPagePassesTheLayoutCheckInTheWindow)
{
    TfmMain form;
    form.show();
    TParamPages &pages = form.Pages();
    for (int i = 0; i < pages.Count(); ++i)
        pages.GetItem(i)->hide();
    for (int i = 0; i < pages.Count(); ++i) {
        TParamPage *page = pages.GetItem(i);
        SCOPED_TRACE(page->metaObject()->className());
        page->show();
        EXPECT_EQ(LayoutCheck::Findings(&form), QStringList());
        // With SUITE_SCREENSHOTS set to a folder, each page as the window shows it.
        if (const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS"); !folder.isEmpty())
            form.grab().save(QStringLiteral("%1/marovia-%2.png").arg(folder, page->objectName()));
        page->hide();
    }
}
