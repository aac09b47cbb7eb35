/*
 * Takes pictures of the network pages inside the main window, on the emulated register filled with
 * fixed values. Pages that only show settings or state are pictured once each. The check pages
 * change while their task runs, so the test steers that task through the DHCP lease: it is
 * withheld for the picture of the wait and granted for the picture of the end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "NetworkFixture.h"
#include "support/wizard/PageScreenshot.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuCheckEthernet.h"
#include "wizard/network/fmuCheckRNDIS.h"
#include "wizard/network/fmuEthernetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuRNDISParams.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/network/fmuWiFiParams.h"

namespace {

using NetworkScreenshotTest = NetworkTest;

} // namespace

TEST_F(NetworkScreenshotTest, NetworkPagesInTheWindow)
{
    // The wait must outlast the taking of a picture, so the task's own limit is used with fast
    // polling.
    TCheckLANWorkTask::SetDhcpWaitTiming(TCheckLANWorkTask::DhcpWaitLimitMs, 1);
    Register()->SetTableValue(21, 1, 7, QStringLiteral("Склад-2"));
    Register()->SetTableValue(21, 1, 8, QStringLiteral("секрет"));
    // Three unsent documents bring up the exchange page's longer text, with the hint about the
    // connection.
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
        SaveAndCheckPage(form, form.Pages().GetItem(index));
    }

    // The check pages while the device waits for its address, and ended.
    Register()->SetTableValue(16, 1, 1, 0);
    for (TParamPageClass cls : {&TfmCheckEthernet::staticMetaObject, &TfmCheckRNDIS::staticMetaObject}) {
        SCOPED_TRACE(cls->className());
        // Set anew in each pass, because the Ethernet pass ends with the lease granted.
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
        // First the opening text has to go; what follows it depends on the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->lblStatus->text().startsWith(QStringLiteral("Проверка")); }, 5000));
        if (cls == &TfmCheckEthernet::staticMetaObject) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }, 5000));
            SaveAndCheckPage(form, page, QStringLiteral("-running"));
            // Granting the lease after the picture lets the waiting task finish.
            Register()->SetDhcpLease(0, {10, 0, 0, 5});
        }
        // Next is enabled again when the check is over, with or without a connection, so this wait
        // serves the RNDIS failure too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnNext->isEnabled(); }, 10000));
        SaveAndCheckPage(form, page, QStringLiteral("-ended"));
        Controller().IsRNDIS = false;
    }
}
