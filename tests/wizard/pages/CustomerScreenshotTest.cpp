/*
 * Drives the wizard's main window through its customer pages in BrennMode, puts sample values into
 * them and hands each page to SaveAndCheckPage. The pages share the controller's RegParams and one
 * emulated device, so their order matters: the pages used before registration come first, then the
 * device is registered, then the receipt and closing pages are shown. The last part returns to an
 * earlier page to bring up the closing page in its refused state.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "support/wizard/PageScreenshot.h"
#include "support/wizard/WizardPageFixture.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/pages/fmuBeforeCloseFN.h"
#include "wizard/pages/fmuCalculationStateReport.h"
#include "wizard/pages/fmuCloseFN.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuOpenRegParamsBrenn.h"
#include "wizard/pages/fmuRegParamsBrenn.h"
#include "wizard/registration/untDriver.h"

namespace {

class CustomerScreenshotTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the Russian locale is in force
        // only while the base is ready.
        WizardPageTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        WizardPageTest::TearDown();
    }
};

} // namespace

// The customer pages, the closing pages and the receipt page with its
// customer button, in the window; SUITE_SCREENSHOTS saves each as PNG.
TEST_F(CustomerScreenshotTest, PagesInTheWindow)
{
    // This setting outlives the window, so the last statement of the test puts the usual limit and
    // pause back.
    SetBusyStepTiming(2000, 1);
    TRegParams &p = Controller().RegParams;
    FillRegistrationData(p);
    p.FirstTime = false; // the reason list shows
    p.BrennFactoryCode = QStringLiteral("FC01");

    TfmMain form;
    form.show();
    Controller().BrennMode = true;
    // Finds the page by class, shows it, fills it and checks it, in that order. Filling comes
    // after ShowPage so that nothing loaded on showing can replace the sample text. The page is
    // returned for checks on its buttons.
    auto take = [&](TParamPageClass cls, const QString &suffix, const std::function<void(TParamPage *)> &fill) {
        SCOPED_TRACE(cls->className());
        const int index = form.Pages().PageIndexByClass(cls);
        form.ShowPage(index);
        TParamPage *page = form.Pages().GetItem(index);
        if (fill)
            fill(page);
        SaveAndCheckPage(form, page, suffix);
        return page;
    };
    take(&TfmKKTParamsBrenn::staticMetaObject, {}, [](TParamPage *page) {
        auto *kkt = qobject_cast<TfmKKTParamsBrenn *>(page);
        kkt->edtFactoryCode->setText(QStringLiteral("FC01"));
        kkt->edtAutomatNumber->setText(QStringLiteral("A-42"));
    });
    take(&TfmOpenRegParamsBrenn::staticMetaObject, {}, {});
    take(&TfmRegParamsBrenn::staticMetaObject, {}, [](TParamPage *page) {
        auto *reg = qobject_cast<TfmRegParamsBrenn *>(page);
        reg->edtCashierName->setText(QStringLiteral("Иванов Иван Иванович"));
        reg->edtCashierPosition->setText(QStringLiteral("Кассир"));
        reg->edtCashierINN->setText(QStringLiteral("7707083893"));
    });
    take(&TfmBeforeCloseFN::staticMetaObject, {}, [](TParamPage *page) {
        qobject_cast<TfmBeforeCloseFN *>(page)->edtCashier->setText(QStringLiteral("Кассир Петров"));
    });
    take(&TfmCalculationStateReport::staticMetaObject, {}, {});

    // The receipt page reads a finished registration back from the device, so the device has to be
    // registered before that page is shown.
    p.FirstTime = true;
    p.RegisterDevice();
    FreeDriver();
    TParamPage *info = take(&TfmFiscalizationInfo::staticMetaObject, QStringLiteral("-brenn"), {});
    // isVisible is true only if the page and the window are visible too, so this check relies on
    // form.show() and on the page being current.
    EXPECT_TRUE(qobject_cast<TfmFiscalizationInfo *>(info)->btnSaveBrenn->isVisible());
    TParamPage *close = take(&TfmCloseFN::staticMetaObject, {}, [](TParamPage *page) {
        qobject_cast<TfmCloseFN *>(page)->edtBrennFactoryCode->setText(QStringLiteral("FC01"));
    });
    EXPECT_TRUE(qobject_cast<TfmCloseFN *>(close)->btnSaveBrenn->isVisible());
    // Shown again after "< Назад": the refusal in red.
    form.ShowPage(form.Pages().PageIndexByClass(&TfmBeforeCloseFN::staticMetaObject));
    take(&TfmCloseFN::staticMetaObject, QStringLiteral("-refused"), {});
    // The pointer from the first visit still serves, because the window keeps one page object per
    // class. isHidden looks at the button's own state, not at its parents.
    EXPECT_TRUE(qobject_cast<TfmCloseFN *>(close)->btnSaveBrenn->isHidden());
    SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
}
