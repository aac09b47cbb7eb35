/*
 * Drives the print-server page by clicking its buttons and reading back the driver's result code
 * and properties. The page and the tests share one driver through Driver(), so a value the page
 * writes can be checked there, and a driver freed by a test is gone for the page too. The other
 * side of each exchange is set up by the test: a second TKelvo that competes for the port, or a
 * server placed on the bench.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/emulator/Bench.h"
#include "testbench/frame/CompName.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/fmuPrintServer.h"

namespace {

class PrintServerPageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page.Initialize();
    }

    TfmPrintServer page;
};

TEST_F(PrintServerPageTest, ALockHeldElsewhereIsRefusedUntilTheAdministratorFreesIt)
{
    TKelvo other;
    other.ComNumber = 1;
    // The other instance must take COM 1 first, because the page's first entry selects the same
    // port and the refusal depends on that collision.
    ASSERT_EQ(other.LockPort(), 0);

    page.cbCOMNumber->setCurrentIndex(0);
    Click(page.btnLockPort);
    EXPECT_EQ(int(Driver().ResultCode), KELVO_E_PORTLOCKED);
    EXPECT_EQ(QString(Driver().ResultCodeDescription), "Порт заблокирован");

    Click(Button(page, "btnAdminUnlockPorts"));
    // The lock is cleared without its holder taking part: other is still alive and never called
    // UnlockPort.
    EXPECT_EQ(Bench::Instance().PortLockOwner(1), nullptr);
    Click(page.btnLockPort);
    EXPECT_EQ(int(Driver().ResultCode), 0);
    EXPECT_EQ(other.LockPort(), KELVO_E_PORTLOCKED);
    Click(page.btnAdminUnlockPort);
    EXPECT_EQ(other.LockPort(), 0);
}

TEST_F(PrintServerPageTest, ServerConnectKnowsTheLocalAndPlacedComputersOnly)
{
    const struct
    {
        QString name;
        // An empty name counts as an unknown computer, not as the local one.
        int code;
    } cases[] = {{QSysInfo::machineHostName(), 0}, {"SERVER2", 0}, {"ELSEWHERE", KELVO_E_NOLINK}, {"", KELVO_E_NOLINK}};
    Bench::Instance().PlaceServer(QStringLiteral("SERVER2"));
    for (const auto &c : cases) {
        page.edtComputerName->setText(c.name);
        Click(page.btnServerConnect);
        // The name reaches the driver even when the connection is refused.
        EXPECT_EQ(QString(Driver().ComputerName), c.name);
        EXPECT_EQ(int(Driver().ResultCode), c.code) << c.name.toStdString();
    }
}

TEST_F(PrintServerPageTest, DeleteAndCreateGiveAFreshDriverAndTheBoxesKeepTheirText)
{
    FreeDriver();
    page.edtComputerName->setText(QStringLiteral("typed"));
    page.show();
    EXPECT_FALSE(DriverExists());
    EXPECT_EQ(page.edtComputerName->text(), "typed");

    // No driver exists at this point, so Driver() has to supply one. The 7 marks that instance:
    // reading 1 after the create button shows that a different one took its place.
    Driver().ComNumber = 7;
    Click(page.btnDeleteDriver);
    EXPECT_FALSE(DriverExists());
    Click(page.btnCreateDriver);
    EXPECT_TRUE(DriverExists());
    EXPECT_EQ(int(Driver().ComNumber), 1);
    EXPECT_EQ(page.edtComputerName->text(), "typed");
    // With a driver present, showing the page reloads the controls from it, so the typed text
    // gives way to the new driver's empty name. The earlier show, without a driver, left the text
    // alone.
    page.hide();
    page.show();
    EXPECT_EQ(page.edtComputerName->text(), "");
    EXPECT_EQ(page.cbCOMNumber->currentIndex(), 0);
}

TEST_F(PrintServerPageTest, ThePickerFillsTheComputerName)
{
    // The handler is registered before the click because the click does not return until the modal
    // dialog has closed.
    WhenModal([](QWidget *w) {
        auto *dlg = qobject_cast<TBrowseFolderDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->lblText->text(), "Укажите имя компьютера");
        dlg->edtName->setText(QStringLiteral("PICKED"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    Click(page.btnComputerName);
    EXPECT_EQ(page.edtComputerName->text(), "PICKED");
}

} // namespace
