#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "NetworkFixture.h"
#include "support/LayoutCheck.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/network/fmuWiFiParams.h"

namespace {

class NetworkScreenshotTest : public NetworkTest
{
protected:
    // The page on screen in the window, saved when SUITE_SCREENSHOTS names a
    // folder, and its layout checked.
    void Check(TfmMain &form, TParamPage *page, const QString &suffix = {})
    {
        QApplication::processEvents();
        const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1%2.png").arg(page->objectName(), suffix))));
        }
        EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
    }
};

} // namespace

TEST_F(NetworkScreenshotTest, NetworkPagesInTheWindow)
{
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    Register()->SetTableValue(21, 1, 7, QStringLiteral("Склад-2"));
    Register()->SetTableValue(21, 1, 8, QStringLiteral("секрет"));
    Register()->SetMessageCount(3);
    TfmMain form;
    form.show();
    const TParamPageClass classes[] = {&TfmSelectNetType::staticMetaObject, &TfmEthernetParams::staticMetaObject,
                                       &TfmWiFiParams::staticMetaObject, &TfmRNDISParams::staticMetaObject,
                                       &TfmOFDExchangeState::staticMetaObject};
    for (TParamPageClass cls : classes) {
        SCOPED_TRACE(cls->className());
        const int index = form.Pages().PageIndexByClass(cls);
        form.ShowPage(index);
        Check(form, form.Pages().GetItem(index));
    }

    // The check pages while the device waits for its address, and ended.
    Register()->SetTableValue(16, 1, 1, 0);
    for (TParamPageClass cls : {&TfmCheckEthernet::staticMetaObject, &TfmCheckRNDIS::staticMetaObject}) {
        SCOPED_TRACE(cls->className());
        Register()->SetDhcpLease(-1, {10, 0, 0, 5});
        if (cls == &TfmCheckRNDIS::staticMetaObject) {
            // RNDIS connects at the address its page wrote: here nobody answers.
            Controller().IsRNDIS = true;
            Controller().IP = QStringLiteral("192.168.7.1");
            Controller().TCPPort = 7778;
        }
        const int index = form.Pages().PageIndexByClass(cls);
        form.ShowPage(index);
        auto *page = qobject_cast<TfmCheckLAN *>(form.Pages().GetItem(index));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->lblStatus->text().startsWith(QStringLiteral("Проверка")); }, 5000));
        if (cls == &TfmCheckEthernet::staticMetaObject) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
            Check(form, page, QStringLiteral("-running"));
            Register()->SetDhcpLease(0, {10, 0, 0, 5});
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnNext->isEnabled(); }, 10000));
        Check(form, page, QStringLiteral("-ended"));
        Controller().IsRNDIS = false;
    }
}
