/*
 * Drives the wizard's main window over an emulated register, from the first page to the end of
 * each path, and compares page indexes, widgets, message boxes and register contents. The fixture
 * supplies a register with a zero serial number and user data in its storage table. ToWorkType and
 * PassSearch bring a test from page 0 to the task list on page 2, where a row is chosen and Next
 * takes over. Pages read the register when they are shown or refreshed, so its state is set before
 * that step. Single tests add a TCP address, a pinned clock or a scripted driver.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "support/kelvo/KelvoEnv.h"
#include "support/kelvo/ScriptedDevice.h"
#include "support/wizard/WizardWalk.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/network/fmuOFDParams.h"
#include "wizard/pages/fmuCheckStatus.h"
#include "wizard/pages/fmuEnterSerial.h"
#include "wizard/pages/fmuFFD.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/pages/fmuFiscalizationInfo.h"
#include "wizard/pages/fmuINN.h"
#include "wizard/pages/fmuKKTParamsBrenn.h"
#include "wizard/pages/fmuSelectClientType.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/pages/fmuUserParams.h"
#include "wizard/pages/fmuWorkMode.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/fmuConnectDevice.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"
#include "wizard/pages/fmuFinalMessage.h"

namespace {

// The wizard on the emulated register: a register without its serial
// number yet, with its user's data in the fiscal-storage table.
class WizardWalkTest : public KelvoEnvTest, public TWizardWalk
{
protected:
    // No marker file is written, so the wizard opens in its ordinary mode; the customer mode test
    // creates the file itself. The driver is freed first so that the window makes a new one, and
    // the controller is reset because its state would otherwise pass from test to test.
    void SetUp() override
    {
        KelvoEnvTest::SetUp();
        FreeDriver();
        SetDriverFactory({});
        Controller() = TController();
        SetUpWalk();
        // Zeros stand for a serial number that has not been entered yet: the serial number page
        // then leaves its edit enabled.
        Register()->SetSerial(QStringLiteral("0000000000"));
        const int fs = Register()->ModelParam(72).toInt();
        Register()->SetTableValue(fs, 1, 7, QStringLiteral("ООО Ромашка"));
        Register()->SetTableValue(fs, 1, 8, QStringLiteral("Иванов"));
        Register()->SetTableValue(fs, 1, 9, QStringLiteral("Москва"));
    }
    // The pinned clock is taken back here, so a test that sets it need not clean up even when it
    // fails halfway.
    void TearDown() override
    {
        TearDownWalk();
        SetNowFunction(nullptr);
        SetDriverFactory({});
        KelvoEnvTest::TearDown();
    }

    // The page now on screen, by index. A qobject_cast of it gives null if another class of page
    // is showing, so the cast checks the page as well.
    TParamPage *Page() const { return Window->Pages().GetItem(Window->PageIndex()); }
    // The search page finds the register; the user picks it.
    void PassSearch()
    {
        ASSERT_EQ(Window->PageIndex(), 1);
        auto *search = PageOf<TfmSearchDevice>();
        // Next stays disabled until a device is picked, even if the search has already found one.
        EXPECT_FALSE(Window->btnNext->isEnabled());
        // The search runs while events are processed, so the test waits with a running event loop,
        // for 10 seconds at the longest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return search->lvDevices->count() == 1; }, 10000));
        QListWidget *list = search->lvDevices;
        // A list widget gets its mouse events through its viewport, and visualItemRect is in
        // viewport coordinates, so the click is sent there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_TRUE(Window->btnNext->isEnabled());
        ClickNext();
    }
    // Expects the wizard on page 0 with the serial port row still chosen; its way is 0, 18, 1, 2.
    // A failed ASSERT in here returns to the test and does not end it.
    void ToWorkType()
    {
        ClickNext();
        ASSERT_EQ(Window->PageIndex(), 18);
        ClickNext();
        PassSearch();
        ASSERT_EQ(Window->PageIndex(), 2);
    }
    // The text stays until a newer box replaces it, so it can't show that a click brought no box.
    // Tests that need this compare Answers.Count() before and after.
    QString LastBox() const { return Answers.Count() ? Answers.Last().text : QString(); }
    // The values the tests vary are parameters; the others are fixed and acceptable, so a refusal
    // can be traced to the varied one. The port is passed as text to let a test try one that is
    // out of range.
    static void FillOperatorPage(TfmOFDParams *ofd, const QString &server, const QString &port, const QString &name)
    {
        ofd->edtOFDServer->setText(server);
        ofd->edtOFDPort->setText(port);
        ofd->edtOFDName->setText(name);
        ofd->edtOFDUrl->setText(QStringLiteral("www.ofd.example"));
        ofd->edtINNOFD->setText(QStringLiteral("7704211201"));
        ofd->edtServerKM->setText(QStringLiteral("km.example"));
        ofd->edtPortKM->setText(QStringLiteral("8080"));
        ofd->edtSenderEmail->setText(QStringLiteral("ofd@b.example"));
    }

    // Records the boxes shown. A button is pushed before the click whose box it is to answer.
    Dialogs::ScopedAnswerer Answers;
};

// The computer's clock as the status page sees it.
QDateTime PcNow;
// SetNowFunction takes a plain function, which can't carry a value of its own, so the time sits in
// PcNow and has to be set before a page asks for it.
QDateTime PinnedNow()
{
    return PcNow;
}

} // namespace

// One long walk, because later pages need the data and register state left by earlier ones. Its
// order is 0, 18, 1, 2, 30, 4, 3, 22, 5, 6, 8, 7, 9, 10, 17, with refusals tried on the way before
// the accepted input.
TEST_F(WizardWalkTest, ANewRegistrationFromTheFirstPageToTheEnd)
{
    TfmMain &w = Open();
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Velkor: Marovia ")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (64-bit)")));
    // The registration confirmation page, 500 high, sets the height.
    EXPECT_EQ(w.size(), QSize(730, 607));
    // Centred up to the window frame's few pixels.
    const QPoint offCentre = w.geometry().center() - w.screen()->availableGeometry().center();
    // The length is the horizontal and vertical offsets added, so 4 and 6 pixels would just pass.
    EXPECT_LE(offCentre.manhattanLength(), 10);
    EXPECT_EQ(w.PageIndex(), 0);
    EXPECT_EQ(w.pnlTop->text(), QStringLiteral("Подключите устройство"));
    EXPECT_FALSE(w.btnPrev->isEnabled());
    EXPECT_TRUE(w.btnNext->isEnabled());
    // SetUp freed the driver, so it was created while the window opened.
    EXPECT_TRUE(DriverExists());

    // Port type: a password that is no number keeps the wizard there.
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 18);
    auto *port = PageOf<TfmSelectPortType>();
    EXPECT_EQ(port->edtSysAdminPassword->text(), QStringLiteral("30"));
    EXPECT_EQ(port->edtSysAdminPassword->echoMode(), QLineEdit::Password);
    port->edtSysAdminPassword->clear();
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 18);
    EXPECT_EQ(LastBox(), QStringLiteral("'' is not a valid integer value"));
    port->edtSysAdminPassword->setText(QStringLiteral("30"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 1);
    // The port type list was left on its first row, which means the serial port; the TCP test
    // picks row 1.
    EXPECT_TRUE(Controller().IsComConnection);
    PassSearch();

    // Task page: the device has an operator table, so six tasks.
    ASSERT_EQ(w.PageIndex(), 2);
    auto *task = PageOf<TfmSelectWorkType>();
    EXPECT_EQ(task->listBox->count(), 6);
    EXPECT_TRUE(Controller().RegParams.OFDEnabled);
    EXPECT_EQ(task->lblDevice->text(), QStringLiteral("ККТ-Эмулятор, зав. номер 0000000000"));
    EXPECT_EQ(task->listBox->currentRow(), 0);
    // "< Назад" from the task page always returns to the first page.
    ClickPrev();
    EXPECT_EQ(w.PageIndex(), 0);
    EXPECT_FALSE(w.btnPrev->isEnabled());
    ToWorkType();

    // Status check: unsent documents block, then the state is refreshed.
    Register()->SetMessageCount(3);
    // The page reads the count of unsent documents as it is shown, so it was set before this
    // click.
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 30);
    auto *status = qobject_cast<TfmCheckStatus *>(Page());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->lblOFDStatus->text(),
              QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\nПродолжение невозможно"));
    EXPECT_FALSE(w.btnNext->isEnabled());
    EXPECT_FALSE(status->btnSkip->isHidden());
    EXPECT_TRUE(status->btnUpdataState->isEnabled());
    // The shift is already closed, so closing it is not offered and refreshing is the way on.
    EXPECT_FALSE(status->btnCloseSession->isEnabled());
    Register()->SetMessageCount(0);
    // Changing the register alone doesn't alter the page; this click makes it read the state
    // again.
    QTest::mouseClick(status->btnUpdataState, Qt::LeftButton);
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_TRUE(status->btnSkip->isHidden());
    EXPECT_FALSE(status->btnUpdataState->isEnabled());
    EXPECT_TRUE(status->lblOFDStatus->text().startsWith(QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.")));

    // Serial number: a scanned label gives its third field, which is written.
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 4);
    auto *serial = PageOf<TfmEnterSerial>();
    EXPECT_TRUE(serial->edtSerial->isEnabled());
    EXPECT_TRUE(serial->lblSerialEntered->isHidden());
    serial->edtSerial->setFocus();
    QTest::keyClicks(serial->edtSerial, QStringLiteral("ab;c d;1234567890"));
    // Semicolons separate the fields: "ab", "c d" and "1234567890". The space inside the second
    // one doesn't split it.
    QTest::keyClick(serial->edtSerial, Qt::Key_Return);
    EXPECT_EQ(serial->edtSerial->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(w.PageIndex(), 4); // Enter belongs to the edit here
    ClickNext();
    EXPECT_EQ(Register()->Serial(), QStringLiteral("1234567890"));
    EXPECT_EQ(LastBox(), QStringLiteral("Заводской номер успешно введен!\nПерезагрузите устройство"));

    // Client type, then the format version with its firmware warning.
    ASSERT_EQ(w.PageIndex(), 3);
    PageOf<TfmSelectClientType>()->listBox->setCurrentRow(1);
    ClickNext();
    // Row 1 of the client list clears the flag that the controller keeps for the later pages.
    EXPECT_FALSE(Controller().Yur);
    ASSERT_EQ(w.PageIndex(), 22);
    auto *ffd = PageOf<TfmFFD>();
    EXPECT_EQ(ffd->cbbFFD->currentText(), QStringLiteral("ФФД 1.2"));
    // Firmware of another line than the ones known to take format 1.2.
    Register()->SetSoftVersion(QStringLiteral("A.1"));
    // Cancel must leave the wizard on this page after exactly one box. The count is taken first
    // because the text of the last box couldn't reveal a second one before it.
    const int boxes = Answers.Count();
    Answers.PushButton(IDCANCEL);
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 22);
    ASSERT_EQ(Answers.Count(), boxes + 1); // the warning, and no error box after it
    EXPECT_EQ(Answers.Last().caption, QStringLiteral("Внимание!"));
    Answers.PushButton(IDOK);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 5);
    // The list entry for format 1.2 is kept as the number 4.
    EXPECT_EQ(Controller().RegParams.FFD, 4);

    // The operator page: its checks keep the wizard there.
    auto *ofd = PageOf<TfmOFDParams>();
    // 70000 is above 65535, the highest TCP port. The other fields are acceptable, so the refusal
    // names the port, and correcting that one field is enough.
    FillOperatorPage(ofd, QStringLiteral("k-server.ofd.example"), QStringLiteral("70000"), QStringLiteral("ОФД Первый"));
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 5);
    EXPECT_EQ(LastBox(), QStringLiteral("Некорректное значение в поле \"Порт сервера ОФД\""));
    ofd->edtOFDPort->setText(QStringLiteral("7790"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 6);
    EXPECT_EQ(Controller().RegParams.OFDServer, QStringLiteral("k-server.ofd.example"));
    auto *user = PageOf<TfmUserParams>();
    // The page starts with the values SetUp put into fields 7 and 9 of the storage table.
    EXPECT_EQ(user->edtUser->text(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(user->edtAddress->text(), QStringLiteral("Москва"));
    // The entries depend on their order: each step first repairs what the one before it broke,
    // then breaks one thing more. The second, for example, restores the operator before it clears
    // the address, so the message can change only when the earlier check passes.
    struct Refusal
    {
        std::function<void()> set;
        const char *message;
    } refusals[] = {
        {[&] { user->edtOperator->clear(); }, "Введите значение \"Имя оператора\"!"},
        {[&] { user->edtOperator->setText(QStringLiteral("Иванов")); user->edtAddress->clear(); user->edtPaymentPlace->setText(QStringLiteral("Зал")); },
         "Введите значение \"Адрес организации\"!"},
        {[&] { user->edtAddress->setText(QStringLiteral("Москва")); user->edtSenderEmail->clear(); },
         "Введите значение \"E-mail отправителя\"!"},
        {[&] { user->edtSenderEmail->setText(QStringLiteral("@b.ru")); }, "Введен некорректный E-mail отправителя"},
        {[&] { user->edtSenderEmail->setText(QStringLiteral("a@")); }, "Введен некорректный E-mail отправителя"},
        {[&] { user->edtSenderEmail->setText(QStringLiteral("a@b")); user->edtCashierINN->setText(QStringLiteral("123")); },
         "Введен невалидный \"ИНН кассира\" !"},
    };
    for (const Refusal &r : refusals) {
        r.set();
        ClickNext();
        EXPECT_EQ(w.PageIndex(), 6);
        EXPECT_EQ(LastBox(), QString::fromUtf8(r.message));
    }
    // The last fault is removed, so Next goes through. An empty cashier number is accepted while
    // "123" was not, and "a@b" passes because it has text on both sides of the sign, which "@b.ru"
    // and "a@" lack.
    user->edtCashierINN->clear();
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 8);
    EXPECT_EQ(Controller().RegParams.SenderEmail, QStringLiteral("a@b"));
    EXPECT_EQ(Controller().RegParams.PayPlace, QStringLiteral("Зал"));

    // Taxpayer and registration numbers.
    auto *inn = PageOf<TfmINN>();
    EXPECT_EQ(inn->edtINN->maxLength(), 12);
    EXPECT_TRUE(inn->lblInfo->isHidden());
    EXPECT_TRUE(inn->edtINN->isEnabled());
    // Eleven keys leave ten digits: the letter is dropped and the rest closes up.
    QTest::keyClicks(inn->edtINN, QStringLiteral("77x07083894"));
    EXPECT_EQ(inn->edtINN->text(), QStringLiteral("7707083894"));
    ClickNext();
    EXPECT_EQ(LastBox(), QStringLiteral("Введен некорректный ИНН!"));
    // The tenth digit is a check digit. The weighted sum of the first nine is 267, and 267 mod 11
    // is 3, so the number ending in 93 passes where the one ending in 94 was refused.
    inn->edtINN->setText(QStringLiteral("7707083893"));
    ClickNext();
    EXPECT_EQ(LastBox(), QStringLiteral("Введите РНМ!"));
    inn->edtRNM->setText(QStringLiteral("0000000001000000"));
    // A registration number that doesn't fit brings a question and not a plain refusal, so Cancel
    // is what keeps the wizard on this page.
    Answers.PushButton(IDCANCEL);
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 8);
    EXPECT_EQ(LastBox(), QStringLiteral("Введен некорректный РНМ для данной ККТ\nВсе равно продолжить?"));
    const int before = Answers.Count();
    // Computed for the serial number written on the serial page, not for the zeros from SetUp. An
    // unchanged box count below shows that it was taken without a question.
    inn->edtRNM->setText(CalcRNM(QStringLiteral("1"), QStringLiteral("7707083893"), QStringLiteral("1234567890")));
    ClickNext();
    EXPECT_EQ(Answers.Count(), before);
    ASSERT_EQ(w.PageIndex(), 7);
    EXPECT_EQ(Controller().RegParams.INN, QStringLiteral("7707083893"));

    // Work mode: a tax system is required.
    auto *mode = PageOf<TfmWorkMode>();
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 7);
    EXPECT_EQ(LastBox(), QStringLiteral("Внимание!\nВыберите систему налогообложения"));
    // Each box stands for the bit of its index: chkTax[1] gives tax type 0b10 and chkWorkMode[2]
    // sets 0b100 in the work mode, as read back from the register after the registration.
    mode->chkTax[1]->setChecked(true);
    mode->chkWorkMode[2]->setChecked(true);
    mode->edtAutomatNumber->setText(QStringLiteral("A-42"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 9);

    // Confirmation, the registration, and its report.
    auto *confirm = qobject_cast<TfmFiscalizationBefore *>(Page());
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->Memo->toPlainText().contains(QStringLiteral("7707083893")));
    // Reaching the confirmation page must not register anything; the Next that follows does.
    EXPECT_FALSE(Register()->FNRegistered());
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 10);
    EXPECT_TRUE(Register()->FNRegistered());
    const FNRegistration reg = Register()->FNLastRegistration();
    EXPECT_EQ(reg.inn, QStringLiteral("7707083893"));
    EXPECT_EQ(reg.rnm, Controller().RegParams.RNM);
    EXPECT_EQ(reg.taxType, 0b10);
    EXPECT_TRUE(reg.workMode & 0b100);
    // Model parameter 73 gives the number of the operator table, whose row 1 holds the server in
    // field 1 and the port in field 2.
    const int ofdTable = Register()->ModelParam(73).toInt();
    EXPECT_EQ(Register()->TableValue(ofdTable, 1, 1).toString(), QStringLiteral("k-server.ofd.example"));
    EXPECT_EQ(Register()->TableValue(ofdTable, 1, 2).toInt(), 7790);
    auto *info = qobject_cast<TfmFiscalizationInfo *>(Page());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->Memo->toPlainText().contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
    EXPECT_TRUE(info->btnPrintReceipt->isEnabled());
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 17);
    EXPECT_EQ(w.pnlTop->text(), QStringLiteral("Завершение"));

    // Home: page 0, "< Назад" off.
    QTest::mouseClick(w.btnHome, Qt::LeftButton);
    EXPECT_EQ(w.PageIndex(), 0);
    // The window's index and the controller's current page are kept separately and must agree
    // after the jump.
    EXPECT_EQ(Controller().CurrentPage, w.Pages().GetItem(0));
    EXPECT_FALSE(w.btnPrev->isEnabled());
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_TRUE(Page()->isVisible());
    EXPECT_FALSE(w.Pages().GetItem(17)->isVisible());
}

// Covers repeating the search and going back, then the task that edits the operator link without a
// registration.
TEST_F(WizardWalkTest, ThroughTheSearchToTheEndAndBack)
{
    TfmMain &w = Open();
    ClickNext();
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 1);
    EXPECT_EQ(w.pnlTop->text(), QStringLiteral("Поиск устройств"));
    // A repeated search forgets the choice.
    auto *search = PageOf<TfmSearchDevice>();
    // Waits for the end of the search and not for the first device found, so the count of one is
    // final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->lblStatus->text() == QStringLiteral("Поиск завершен"); }, 10000));
    ASSERT_EQ(search->lvDevices->count(), 1);
    search->lvDevices->setCurrentRow(0);
    EXPECT_TRUE(w.btnNext->isEnabled());
    // The restart has to disable Next at once, before the search can find the device again.
    QTest::mouseClick(search->btnStart, Qt::LeftButton);
    EXPECT_FALSE(w.btnNext->isEnabled());
    // Back from the search page, and there again.
    ClickPrev();
    ASSERT_EQ(w.PageIndex(), 18);
    EXPECT_TRUE(w.btnNext->isEnabled());
    ClickNext();
    // PassSearch expects Next to be disabled on entry, so this also checks that returning to the
    // page drops the earlier choice.
    PassSearch();
    ASSERT_EQ(w.PageIndex(), 2);
    EXPECT_EQ(Controller().KKTName, QStringLiteral("ККТ-Эмулятор"));
    EXPECT_EQ(Controller().KKTSN, QStringLiteral("0000000000"));
    // The driver must be left with the connection settings of the device that was picked, since
    // the later pages talk through it.
    EXPECT_EQ(int(Driver().ComNumber), 1);
    EXPECT_EQ(int(Driver().BaudRate), 6);
    EXPECT_EQ(PageOf<TfmSelectWorkType>()->lblDevice->text(), QStringLiteral("ККТ-Эмулятор, зав. номер 0000000000"));

    // The operator-link task writes the edited server (the network pages
    // have walks of their own).
    PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(5);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 5);
    auto *ofd = PageOf<TfmOFDParams>();
    FillOperatorPage(ofd, QStringLiteral("new-server.ofd.example"), QStringLiteral("7001"), QStringLiteral("ОФД"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 11);
    // In this task the Next on the operator page writes the table itself; no confirmation page
    // comes in between.
    const int ofdTable = Register()->ModelParam(73).toInt();
    EXPECT_EQ(Register()->TableValue(ofdTable, 1, 1).toString(), QStringLiteral("new-server.ofd.example"));
    EXPECT_EQ(Register()->TableValue(ofdTable, 1, 2).toInt(), 7001);
    ClickPrev();
    EXPECT_EQ(w.PageIndex(), 5);
    ClickPrev();
    EXPECT_EQ(w.PageIndex(), 2);
    // From the task list Back skips the search and port pages and lands on page 0.
    ClickPrev();
    EXPECT_EQ(w.PageIndex(), 0);
    EXPECT_FALSE(w.btnPrev->isEnabled());
}

TEST_F(WizardWalkTest, ThroughTheTCPPage)
{
    // Makes the same emulated register reachable under a TCP address too. It has to be in place
    // before the connection is checked below.
    Bench::Instance().Put(BenchConnection::Tcp(QStringLiteral("127.0.0.1"), 7779), Register());
    TfmMain &w = Open();
    ClickNext();
    PageOf<TfmSelectPortType>()->listBox->setCurrentRow(1);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 19);
    EXPECT_FALSE(Controller().IsComConnection);
    auto *tcp = PageOf<TfmTCPParams>();
    // The page searches the network while it is shown; the check after the next page switch makes
    // sure that leaving it stops the search.
    EXPECT_TRUE(tcp->Search().Active());
    EXPECT_FALSE(w.btnNext->isEnabled());
    tcp->edtIP->clear();
    QTest::keyClicks(tcp->edtIP, QStringLiteral("127.0.0.1"));
    tcp->edtTCPPort->setText(QStringLiteral("7779"));
    // A successful check of the typed address enables Next, without a device being picked from the
    // search.
    QTest::mouseClick(tcp->btnCheckConnection, Qt::LeftButton);
    EXPECT_TRUE(w.btnNext->isEnabled());
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 2);
    EXPECT_FALSE(tcp->Search().Active());
    EXPECT_EQ(PageOf<TfmSelectWorkType>()->lblDevice->text(), QStringLiteral("ККТ-Эмулятор, зав. номер 0000000000"));
    EXPECT_EQ(int(Driver().ConnectionType), 6);
}

// With the storage kept, the tax and registration numbers come from the register's last
// registration and can't be edited, unlike in a new registration.
TEST_F(WizardWalkTest, ReRegistrationWithoutANewStorageUsesTheDeviceNumbers)
{
    Register()->SetFNRegistered(FNRegistration{QStringLiteral("7707083893"), QStringLiteral("0000000001000013"), 1, 0, 0, 1, {}});
    TfmMain &w = Open();
    ToWorkType();
    PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(1);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 31);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 3);
    // Next follows the class named here. Choosing it by hand skips the operator and user pages,
    // and page 11 is made current because its own Next doesn't overwrite the choice.
    Controller().NextPageClass = &TfmINN::staticMetaObject;
    // Straight to the numbers page: its Next would need the earlier pages' data.
    Controller().CurrentPage = w.Pages().GetItem(11); // a page whose Next keeps the choice
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 8);
    auto *inn = PageOf<TfmINN>();
    EXPECT_FALSE(inn->lblInfo->isHidden());
    EXPECT_FALSE(inn->edtINN->isEnabled());
    EXPECT_FALSE(inn->edtRNM->isEnabled());
    EXPECT_EQ(inn->edtINN->text(), QStringLiteral("7707083893"));
    EXPECT_EQ(inn->edtRNM->text(), QStringLiteral("0000000001000013"));
}

// Goes through the status page's two repairs, the shift and the clock, and then through a shift
// closing that fails.
TEST_F(WizardWalkTest, StatusPageClosesTheShiftAndSetsTheClock)
{
    // A time that stands still allows exact comparison. The register is set 75 seconds behind,
    // which the page shows as 1 minute 15 seconds, and after the synchronization both clocks must
    // be equal.
    PcNow = QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0));
    SetNowFunction(&PinnedNow);
    Register()->SetClock(PcNow.addSecs(-75), true);
    Register()->SetMode(8, 0); // a receipt is open
    TfmMain &w = Open();
    ToWorkType();
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 30);
    auto *status = qobject_cast<TfmCheckStatus *>(Page());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->lblOFDStatus->text(), QStringLiteral("Внимание! Смена не закрыта.\nПродолжение невозможно"));
    EXPECT_FALSE(w.btnNext->isEnabled());
    EXPECT_TRUE(status->btnCloseSession->isEnabled());
    EXPECT_TRUE(status->btnSkip->isHidden());
    EXPECT_EQ(status->lblTimeDiff->text(), QStringLiteral("1 мин. 15 сек."));

    // The open receipt is cancelled, then the shift closed.
    QTest::mouseClick(status->btnCloseSession, Qt::LeftButton);
    // One click takes the register from mode 8, the open receipt, to mode 4, the closed shift.
    EXPECT_EQ(Register()->Mode(), 4);
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_FALSE(status->btnCloseSession->isEnabled());
    EXPECT_TRUE(status->lblOFDStatus->text().startsWith(QStringLiteral("Смена закрыта.")));

    QTest::mouseClick(status->btnSyncDateTime, Qt::LeftButton);
    EXPECT_EQ(Register()->Clock(), PcNow);
    EXPECT_EQ(status->lblTimeDiff->text(), QStringLiteral("время совпадает"));

    // A register that refuses the shift closing: the error is shown.
    Register()->SetMode(2, 0);
    // Leaving the page and coming back makes it read the new mode. The page object is kept between
    // visits, so the status pointer stays usable.
    ClickPrev();
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 30);
    ASSERT_TRUE(status->btnCloseSession->isEnabled());
    // Set just before the click, so that the failure meets the shift closing report. The mode must
    // still be 2 afterwards, since nothing was closed.
    Register()->FailNext(KelvoOp::PrintReportWithCleaning, 115);
    const int boxes = Answers.Count();
    QTest::mouseClick(status->btnCloseSession, Qt::LeftButton);
    ASSERT_EQ(Answers.Count(), boxes + 1);
    EXPECT_EQ(LastBox(), QStringLiteral("Ошибка 115, Команда не поддерживается в данном режиме"));
    EXPECT_EQ(Register()->Mode(), 2);
}

// The marker is created before Open, because the window title already depends on it. Rows 1 and 2
// both lead to page 24 and differ in NewFN, which is true for row 2 alone.
TEST_F(WizardWalkTest, CustomerModeCaptionAndReRegistration)
{
    QFile marker(Marker.filePath(QStringLiteral("Brenn.ini")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    TfmMain &w = Open();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (64-bit) [Brenn]")));
    ToWorkType();
    for (int row : {1, 2}) {
        PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(row);
        ClickNext();
        EXPECT_EQ(w.PageIndex(), 24) << row;
        EXPECT_EQ(Controller().RegParams.NewFN, row == 2);
        // Back to the task list, so that the second row starts from the same page.
        ClickPrev();
        ASSERT_EQ(w.PageIndex(), 2);
    }
}

// Row 4 leads to page 26 in the ordinary mode, the same page that the archive task opens in the
// customer mode.
TEST_F(WizardWalkTest, TaskListedTwiceShowsItsFirstPage)
{
    TfmMain &w = Open();
    ToWorkType();
    PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(4);
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 26);
}

// An invalid parameter 73 makes the task page fail while it reads the device. The wizard must show
// one error and still finish the switch: new index, heading and buttons, with the old page hidden.
TEST_F(WizardWalkTest, FailingShowHandlerStillCompletesTheSwitch)
{
    Register()->SetModelParam(73, QVariant());
    TfmMain &w = Open();
    ClickNext();
    ClickNext();
    // Counted before PassSearch, since the error box appears during the last Next of that helper.
    const int boxes = Answers.Count();
    PassSearch();
    EXPECT_EQ(Answers.Count(), boxes + 1);
    EXPECT_TRUE(LastBox().startsWith(QStringLiteral("Ошибка "))) << LastBox().toStdString();
    EXPECT_EQ(w.PageIndex(), 2);
    EXPECT_EQ(w.pnlTop->text(), QStringLiteral("Выберите тип работы"));
    EXPECT_TRUE(w.btnPrev->isEnabled());
    EXPECT_FALSE(w.Pages().GetItem(1)->isVisible());
    auto *task = PageOf<TfmSelectWorkType>();
    // Five tasks where the first test found six with the operator table present. No row is
    // selected either, though a normal entry selects row 0.
    EXPECT_EQ(task->listBox->count(), 5);
    EXPECT_EQ(task->listBox->currentItem(), nullptr);
    // Nothing chosen: "Далее >" stays on the page.
    ClickNext();
    EXPECT_EQ(w.PageIndex(), 2);
}

TEST_F(WizardWalkTest, DriverRefusals)
{
    struct Case
    {
        std::array<int, 4> version;
        bool missing;
        const char *start;
        bool next;
    } cases[] = {
        {{4, 13, 0, 593}, false, "Внимание! Установленная версия драйвера ФР меньше минимальной\r\nДля корректной работы необходима версия не ниже 4.13.0.594", false},
        {{4, 13, 0, 594}, false, nullptr, true},
        {{5, 0, 0, 0}, false, nullptr, true},
        {{0, 0, 0, 0}, true, "Внимание! Не установлен драйвер ФР\r\nДля корректной работы установите драйвер версии не ниже 4.13.0.594 и перезапустите приложение\r\nКласс не зарегистрирован", false},
    };
    for (const Case &c : cases) {
        // The old driver has to go before the new factory is set, or the next window would keep
        // using it.
        FreeDriver();
        // The case is captured by value because the factory stays installed after the loop, until
        // TearDown clears it.
        SetDriverFactory([c]() -> std::unique_ptr<TKelvo> {
            // The version in this case is not used. The text thrown here must reach the page, as
            // the last line of its message.
            if (c.missing)
                throw Exception(QStringLiteral("Класс не зарегистрирован"));
            auto device = std::make_shared<ScriptedDevice>();
            // The device reports its version in the reply to a Disconnect, so the factory makes
            // that call once before it hands the driver over.
            device->OnCall(KelvoOp::Disconnect, [c](KelvoState &s) {
                s.DriverMajorVersion = c.version[0];
                s.DriverMinorVersion = c.version[1];
                s.DriverRelease = c.version[2];
                s.DriverBuild = c.version[3];
                return 0;
            });
            auto k = std::make_unique<TKelvo>(device);
            k->Disconnect();
            return k;
        });
        TfmMain &w = Open();
        auto *page = PageOf<TfmConnectDevice>();
        EXPECT_EQ(w.btnNext->isEnabled(), c.next) << c.version[3];
        EXPECT_EQ(page->lblInfo->isHidden(), c.start == nullptr);
        if (c.start) {
            EXPECT_EQ(page->lblInfo->text(), QString::fromUtf8(c.start));
        }
        // An outdated driver still allows the menu; a missing one disables it along with Next.
        EXPECT_EQ(w.btnMenu->isEnabled(), !c.missing);
        // The window is destroyed before the next pass frees the driver that it works with.
        Window.reset();
    }
}

// The register was registered on its former storage, which is then replaced, and the third task
// registers it again on the new one.
TEST_F(WizardWalkTest, ReRegistrationWithANewStorageToTheEnd)
{
    Register()->SetFNRegistered(FNRegistration{QStringLiteral("7707083893"), QStringLiteral("0000000001000013"), 1, 0, 0, 1, {}});
    Register()->ReplaceFN();
    TfmMain &w = Open();
    ToWorkType();
    PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(2);
    ClickNext();
    // Kept for the failure message: if page 5 isn't reached, the list shows where the walk went.
    std::vector<int> visited{w.PageIndex()};
    // Through the pages before the operator page as they come.
    for (int guard = 0; guard < 8 && w.PageIndex() != 5; ++guard) {
        if (w.PageIndex() == 3)
            PageOf<TfmSelectClientType>()->listBox->setCurrentRow(1);
        // An OK is made ready for a question that may come up at this step, such as the firmware
        // warning on the format page.
        Answers.PushButton(IDOK);
        ClickNext();
        visited.push_back(w.PageIndex());
    }
    ASSERT_EQ(w.PageIndex(), 5) << testing::PrintToString(visited) << " " << LastBox().toStdString();
    auto *ofd = PageOf<TfmOFDParams>();
    FillOperatorPage(ofd, QStringLiteral("k-server.ofd.example"), QStringLiteral("7790"), QStringLiteral("ОФД"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 6) << LastBox().toStdString();
    // Nothing is typed on the user page: what it is filled with has to be enough for Next.
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 8) << LastBox().toStdString();
    auto *inn = PageOf<TfmINN>();
    inn->edtINN->setText(QStringLiteral("7707083893"));
    // Computed for the zero serial number from SetUp, as this test enters no other.
    inn->edtRNM->setText(CalcRNM(QStringLiteral("1"), QStringLiteral("7707083893"), QStringLiteral("0000000000")));
    Answers.PushButton(IDOK);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 7) << LastBox().toStdString();
    auto *mode = PageOf<TfmWorkMode>();
    // On the new storage the reason is typed as a number, so the list is hidden and the edit
    // enabled.
    EXPECT_TRUE(mode->cbReasonCode->isHidden());
    EXPECT_TRUE(mode->edtReasonCodes->isEnabled());
    mode->chkTax[0]->setChecked(true);
    // This is 2 to the power of 31, one more than a signed 32-bit integer can hold; a conversion
    // to that type would refuse it and keep the wizard on the page.
    mode->edtReasonCodes->setText(QStringLiteral("2147483648"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 9) << LastBox().toStdString();
    EXPECT_EQ(qobject_cast<TfmFiscalizationBefore *>(Page())->lbl1->text(),
              QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 10) << LastBox().toStdString();
    EXPECT_TRUE(Register()->FNRegistered());
    EXPECT_EQ(Register()->FNLastRegistration().inn, QStringLiteral("7707083893"));
    // chkTax[0] stands for bit 0, hence tax type 1.
    EXPECT_EQ(Register()->FNLastRegistration().taxType, 1);
    EXPECT_EQ(qobject_cast<TfmFiscalizationInfo *>(Page())->lbl1->text(),
              QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    // Re-registration is document type 2, with the new storage as well as with the old one.
    EXPECT_EQ(Controller().RegParams.DocType, 2);
    ClickNext();
    ASSERT_EQ(w.PageIndex(), 17);
    QTest::mouseClick(w.btnHome, Qt::LeftButton);
    EXPECT_EQ(w.PageIndex(), 0);
}
