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
    p.FirstTime = true;
    p.OFDEnabled = true;
    p.FFD = 4;
    p.INN = QStringLiteral("7707083893");
    p.RNM = QStringLiteral("0000000001000013");
    p.User = QStringLiteral("ООО Ромашка");
    p.Cashier = QStringLiteral("Иванов");
    p.Address = QStringLiteral("г. Москва, ул. Тверская, д. 1");
    p.PayPlace = QStringLiteral("Магазин");
    p.SenderEmail = QStringLiteral("a@b.example");
    p.OFDName = QStringLiteral("ОФД Первый");
    p.OFDUrl = QStringLiteral("www.ofd.example");
    p.OFDINN = QStringLiteral("7704211201");
    p.OFDServer = QStringLiteral("k-server.ofd.example");
    p.OFDPort = 7790;
    p.ServerKM = QStringLiteral("km.example");
    p.PortKM = 8080;
    p.TaxSystem = 0b000011;
    p.WorkMode = 0b00000100;
    p.WorkModeEx = 0b00010001;
    p.Agent = 0;
    p.AutomatNumber = QStringLiteral("A-42");
    p.ReasonCode = 3;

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
        if (!folder.isEmpty())
            EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1-filled.png").arg(page->objectName()))));
        EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
    }
    p.RegisterDevice();
    FreeDriver();
    const int index = form.Pages().PageIndexByClass(&TfmFiscalizationInfo::staticMetaObject);
    form.ShowPage(index);
    QApplication::processEvents();
    TParamPage *page = form.Pages().GetItem(index);
    EXPECT_FALSE(qobject_cast<TfmFiscalizationInfo *>(page)->Memo->toPlainText().isEmpty());
    if (!folder.isEmpty())
        EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1-filled.png").arg(page->objectName()))));
    EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
    SetBusyStepTiming(BusyStepLimitMs, BusyStepPauseMs);
}
