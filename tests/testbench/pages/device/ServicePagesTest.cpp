/*
 * Checks the service pages from two sides. ServicePagesCallsTest uses a scripted device and
 * compares the properties written, the calls made and what the pages do when a call fails.
 * ServicePagesTest uses the emulated register and compares the texts shown and the register's own
 * state. Both fixtures build a full set of pages in SetUp, after the base class has pinned the
 * locale; a test fills the edit boxes, clicks a button found by name and reads the result. The
 * last test saves and reloads page values through the registry.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/Registry.h"
#include "shared/ControlParams.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmCashCore.h"
#include "testbench/pages/device/TfmCashDrawer.h"
#include "testbench/pages/device/TfmDateTime.h"
#include "testbench/pages/device/TfmFindDevice.h"
#include "testbench/pages/device/TfmMono.h"
#include "testbench/pages/device/TfmPresenter.h"
#include "testbench/pages/device/TfmReboot.h"
#include "testbench/pages/device/TfmResetSettings.h"
#include "testbench/pages/device/TfmWriteSerial.h"

namespace {

// One of each page.
struct ServicePages
{
    TfmDateTime dateTime;
    TfmWriteSerial writeSerial;
    TfmResetSettings resetSettings;
    TfmCashDrawer cashDrawer;
    TfmReboot reboot;
    TfmFindDevice findDevice;
    TfmPresenter presenter;
    TfmCashCore cashCore;
    TfmMono mono;
};

// Counts days from 30.12.1899, the zero date of TDateTime, so 05.03.2024 gives 45356.
TDateTime Days(const QDate &date)
{
    return TDateTime(QDate(1899, 12, 30).daysTo(date));
}

// Against the scripted device: what each button sends and how failures end.
class ServicePagesCallsTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        device = UseScriptedDevice();
        p = std::make_unique<ServicePages>(); // under the pinned locale
    }

    // Returns property writes ("Name=value") and calls in the order they happened. The log is
    // cleared first, so writes from earlier clicks do not show up.
    QStringList Sequence(QWidget &page, const char *button)
    {
        device->ClearLog();
        Click(Button(page, button));
        return device->Sequence();
    }

    std::shared_ptr<ScriptedDevice> device;
    // Declared after device, so the pages are destroyed before the fixture lets go of the scripted
    // device.
    std::unique_ptr<ServicePages> p;
};

TEST_F(ServicePagesCallsTest, EachButtonWritesItsPropertiesThenCalls)
{
    p->dateTime.dtpDate->setDate(QDate(2024, 3, 5));
    p->dateTime.dtpTime->setTime(QTime(6, 0));
    p->writeSerial.edtSerialNumber->setText(QStringLiteral("123"));
    p->writeSerial.edtSCPassword->setText(QStringLiteral("11"));
    p->writeSerial.edtNewSCPassword->setText(QStringLiteral("22"));
    p->cashDrawer.seDrawer->setValue(3);
    p->cashCore.edtErrorCode->setValue(-7);
    // A whole number of days, so the text has no fraction: "45356". The time of 6:00 is a quarter
    // of a day, hence "0.25" in the table.
    const QString date = QString::number(Days(QDate(2024, 3, 5)));
    // The sequences fix the order as well: a property must be written before the call that uses
    // it. The two buttons with empty lists send nothing to the device.
    const struct
    {
        QWidget *page;
        const char *button;
        QStringList sequence;
    } cases[] = {
        {&p->dateTime, "btnSetDate", {"Date=" + date, "SetDate"}},
        {&p->dateTime, "btnConfirmDate", {"Date=" + date, "ConfirmDate"}},
        {&p->dateTime, "btnSetTime", {"Time=0.25", "SetTime"}},
        {&p->dateTime, "btnCurrentDate", {}},
        {&p->dateTime, "btnCurrentTime", {}},
        {&p->writeSerial, "btnSetSerialNumber", {"SerialNumber=123", "SetSerialNumber"}},
        {&p->writeSerial, "btnSetSCPassword", {"SCPassword=11", "NewSCPassword=22", "SetSCPassword"}},
        {&p->resetSettings, "btnResetSummary", {"ResetSummary"}},
        {&p->resetSettings, "btnResetSettings", {"ResetSettings"}},
        {&p->resetSettings, "btnInitEEPROM", {"InitEEPROM"}},
        {&p->cashDrawer, "btnOpenDrawer", {"DrawerNumber=3", "OpenDrawer"}},
        {&p->reboot, "btnReboot", {"RebootKKT"}},
        {&p->findDevice, "btnRead", {"FindDevice"}},
        {&p->presenter, "btnOutputReceipt0", {"ReceiptOutputType=0", "OutputReceipt"}},
        {&p->presenter, "btnOutputReceipt1", {"ReceiptOutputType=1", "OutputReceipt"}},
        {&p->presenter, "btnOutputReceipt2", {"ReceiptOutputType=2", "OutputReceipt"}},
        {&p->presenter, "btnOpenScreen", {"OpenScreen"}},
        {&p->presenter, "btnCloseScreen", {"CloseScreen"}},
        {&p->presenter, "btnGetECRStatus", {"GetECRStatus"}},
        {&p->cashCore, "btnOpenDrawer", {"ErrorCode=-7", "ReadErrorDescription"}},
        {&p->mono, "btnGenerateMonoToken", {"GenerateMonoToken"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page->objectName().toStdString() + "." + c.button);
        // A failure is left to the result panel: nothing else is stopped.
        for (int code : {0, 2}) {
            // The code becomes the default answer of these operations and is set again on each
            // pass, so the 2 of one row does not leak into the next. The expected sequence is the
            // same for both codes.
            for (KelvoOp op : {KelvoOp::SetDate, KelvoOp::ConfirmDate, KelvoOp::SetTime, KelvoOp::SetSerialNumber,
                               KelvoOp::SetSCPassword, KelvoOp::ResetSummary, KelvoOp::OpenDrawer,
                               KelvoOp::OutputReceipt, KelvoOp::OpenScreen})
                device->SetDefaultResult(op, code);
            EXPECT_EQ(Sequence(*c.page, c.button), c.sequence);
            EXPECT_TRUE(Button(*c.page, c.button)->isEnabled());
        }
    }
    // None of the buttons, the resets included, asks the user anything, neither on success nor on
    // failure.
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ServicePagesCallsTest, CurrentDateAndTimeStopAtTheFirstFailure)
{
    // The lists grow by one step per row, as the chain breaks right after the failing call. Beep
    // is not part of the chain, so its row runs to the end with three calls.
    const struct
    {
        KelvoOp failing;
        QStringList operations;
    } cases[] = {
        {KelvoOp::SetDate, {"SetDate"}},
        {KelvoOp::ConfirmDate, {"SetDate", "ConfirmDate"}},
        {KelvoOp::SetTime, {"SetDate", "ConfirmDate", "SetTime"}},
        {KelvoOp::Beep, {"SetDate", "ConfirmDate", "SetTime"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(KelvoOpName(c.failing));
        // Clearing at the start of a pass, not at its end, leaves the calls of the last row in the
        // log. The checks after the loop read them.
        device->ClearLog();
        device->SetResults(c.failing, {1});
        Click(Button(p->dateTime, "btnSetCurrentDateTime"));
        EXPECT_EQ(device->Operations(), c.operations);
        // Takes the scripted failure back, so that the next row gets past this step.
        device->SetResults(c.failing, {});
    }
    // Both date steps carry the computer's date of the one moment.
    const QList<ScriptedCall> calls = device->Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].state.Date, Days(QDate::currentDate()));
    EXPECT_EQ(calls[1].state.Date, calls[0].state.Date);
    // The time is a fraction of a day; a value of 1 or more would mean that the date had been left
    // in it.
    EXPECT_LT(calls[2].state.Time, 1.0);
}

TEST_F(ServicePagesCallsTest, PointPositionFollowsTheChosenItem)
{
    const struct
    {
        QString item;
        bool pointPosition;
    } cases[] = {{"2", true}, {"0", false}};
    for (const auto &c : cases) {
        // Cleared before the item is chosen, so the single call expected below also shows that
        // changing the box sends nothing by itself.
        device->ClearLog();
        p->writeSerial.cbPointPosition->setCurrentText(c.item);
        Click(Button(p->writeSerial, "btnSetPointPosition"));
        ASSERT_EQ(device->Calls().size(), 1);
        EXPECT_EQ(device->Calls()[0].op, KelvoOp::SetPointPosition);
        EXPECT_EQ(device->Calls()[0].state.PointPosition, c.pointPosition) << c.item.toStdString();
    }
}

TEST_F(ServicePagesCallsTest, PasswordThatIsNoNumberSendsNothing)
{
    // Either box may hold the bad text. In the rows where the first password is good, still not
    // even its property is written, so both are converted before anything is sent. 99999999999 has
    // digits only but exceeds the 32-bit maximum of 2147483647.
    const struct
    {
        const char *password;
        const char *newPassword;
        const char *bad;
    } cases[] = {{"12a", "1", "12a"}, {"1", "12a", "12a"}, {"", "1", ""}, {"1", "99999999999", "99999999999"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.newPassword);
        answers.Clear();
        device->ClearLog();
        p->writeSerial.edtSCPassword->setText(QString::fromLatin1(c.password));
        p->writeSerial.edtNewSCPassword->setText(QString::fromLatin1(c.newPassword));
        Click(Button(p->writeSerial, "btnSetSCPassword"));
        EXPECT_EQ(device->Sequence(), QStringList());
        EXPECT_EQ(answers.Texts(),
                  QStringList({QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(c.bad))}));
        EXPECT_TRUE(Button(p->writeSerial, "btnSetSCPassword")->isEnabled());
    }
}

TEST_F(ServicePagesCallsTest, FoundDeviceShowsItsPortAndRate)
{
    // The rate is a code, not a number of bauds: 0 stands for 2400, 6 for 115200 and 12 for 4800.
    // In the last row the callback fills in port and rate as well, but the failure must keep them
    // out of the memo.
    const struct
    {
        int result;
        int comNumber;
        int baudRate;
        QStringList lines;
    } cases[] = {
        {0, 3, 6, {"Устройство найдено.", "Порт: COM3, Скорость: 115200"}},
        {0, 3, 12, {"Устройство найдено.", "Порт: COM3, Скорость: 4800"}},
        {0, 1, 0, {"Устройство найдено.", "Порт: COM1, Скорость: 2400"}},
        {-1, 3, 6, {"Устройство не найдено."}},
    };
    for (const auto &c : cases) {
        device->OnCall(KelvoOp::FindDevice, [c](KelvoState &s) {
            s.ComNumber = c.comNumber;
            s.BaudRate = c.baudRate;
            return c.result;
        });
        p->findDevice.Memo->setPlainText(QStringLiteral("old"));
        Click(Button(p->findDevice, "btnRead"));
        EXPECT_EQ(Lines(p->findDevice.Memo), c.lines);
    }
}

TEST_F(ServicePagesCallsTest, ResultsThePagesReadOnlyOnSuccess)
{
    device->OnCall(KelvoOp::GetECRStatus, [](KelvoState &s) {
        s.PresenterIn = true;
        return 0;
    });
    Click(Button(p->presenter, "btnGetECRStatus"));
    EXPECT_EQ(Lines(p->presenter.Memo),
              QStringList({"Бумага на входе в накопитель [да]", "Бумага на выходе из накопителя [нет]"}));
    // The earlier answer is still on show at this point, so the empty memo proves that a failed
    // read clears it.
    device->SetResults(KelvoOp::GetECRStatus, {2});
    Click(Button(p->presenter, "btnGetECRStatus"));
    EXPECT_EQ(Lines(p->presenter.Memo), QStringList());

    // The description is written even when the call fails with 51, so the "kept" below shows that
    // the page does not copy it after a failure.
    device->OnCall(KelvoOp::ReadErrorDescription, [](KelvoState &s) {
        s.ErrorDescription = QStringLiteral("Текст");
        return s.ErrorCode == 1 ? 0 : 51;
    });
    p->cashCore.edtErrorCode->setValue(1);
    Click(Button(p->cashCore, "btnOpenDrawer"));
    EXPECT_EQ(p->cashCore.edtErrorDescription->text(), QStringLiteral("Текст"));
    p->cashCore.edtErrorDescription->setText(QStringLiteral("kept"));
    p->cashCore.edtErrorCode->setValue(2);
    Click(Button(p->cashCore, "btnOpenDrawer"));
    EXPECT_EQ(p->cashCore.edtErrorDescription->text(), QStringLiteral("kept"));
}

TEST_F(ServicePagesCallsTest, TokenBoxIsEmptyDuringGenerationAndFilledWhatever)
{
    for (int code : {0, 3}) {
        // Stays "unset" if the callback never runs, which would then fail the comparison with the
        // empty text.
        QString during = QStringLiteral("unset");
        device->OnCall(KelvoOp::GenerateMonoToken, [&, code](KelvoState &s) {
            // Looks at the box from inside the call, the one moment at which the old token must be
            // gone and the new one not yet there.
            during = p->mono.edtToken->text();
            s.Token = QStringLiteral("T%1").arg(code);
            return code;
        });
        p->mono.edtToken->setText(QStringLiteral("old"));
        Click(Button(p->mono, "btnGenerateMonoToken"));
        EXPECT_EQ(during, QString());
        // The token is shown for code 3 too ("T3"), unlike the error description, which is copied
        // on success only.
        EXPECT_EQ(p->mono.edtToken->text(), QStringLiteral("T%1").arg(code));
    }
}

// Against the emulated register: the texts a user reads.
class ServicePagesTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        p = std::make_unique<ServicePages>(); // under the pinned locale
    }

    std::unique_ptr<ServicePages> p;
};

TEST_F(ServicePagesTest, SearchFindsTheRegisterOnTheBench)
{
    // With nothing on the bench the search must fail first; that way the later success comes from
    // the register placed on it.
    Bench::Instance().Clear();
    Click(Button(p->findDevice, "btnRead"));
    EXPECT_EQ(Lines(p->findDevice.Memo), QStringList({"Устройство не найдено."}));

    Bench::Instance().Place(BenchConnection::Serial(4, 1));
    Click(Button(p->findDevice, "btnRead"));
    // Rate code 1 is printed as 4800, and the search also leaves the port and the code it found in
    // the driver's properties.
    EXPECT_EQ(Lines(p->findDevice.Memo), QStringList({"Устройство найдено.", "Порт: COM4, Скорость: 4800"}));
    EXPECT_EQ(int(Driver().ComNumber), 4);
    EXPECT_EQ(int(Driver().BaudRate), 1);
}

TEST_F(ServicePagesTest, PresenterLinesErrorTextAndDrawer)
{
    // Set before the receipt is put out and the status read, both of which this test makes on the
    // emulated register.
    Register()->SetModelParam(18, true);
    Click(Button(p->presenter, "btnOutputReceipt1"));
    Click(Button(p->presenter, "btnGetECRStatus"));
    EXPECT_EQ(Lines(p->presenter.Memo),
              QStringList({"Бумага на входе в накопитель [да]", "Бумага на выходе из накопителя [нет]"}));

    p->cashCore.edtErrorCode->setValue(125);
    Click(Button(p->cashCore, "btnOpenDrawer"));
    EXPECT_EQ(p->cashCore.edtErrorDescription->text(), QStringLiteral("Заводской номер уже введен"));

    Click(Button(p->cashDrawer, "btnOpenDrawer"));
    EXPECT_EQ(int(Driver().ResultCode), 0);
    // Opening the drawer has to show in the register's own state, as bit 11 of its flags, and not
    // just in the result code.
    EXPECT_TRUE(Register()->Status().ecrFlags & (1 << 11));

    // The serial number is there already.
    Click(Button(p->writeSerial, "btnSetSerialNumber"));
    // The same code 125 whose text was looked up above, "Заводской номер уже введен".
    EXPECT_EQ(int(Driver().ResultCode), 125);
}

TEST_F(ServicePagesTest, CurrentDateAndTimeSetTheRegistersClock)
{
    Click(Button(p->dateTime, "btnSetCurrentDateTime"));
    // An assertion, because after a failed step comparing the clocks would say nothing.
    ASSERT_EQ(int(Driver().ResultCode), 0);
    const QDateTime clock = Register()->Clock();
    // The seconds run on between the click and this line, so a difference of up to 5 in either
    // direction is accepted.
    EXPECT_LE(std::abs(clock.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(ServicePagesTest, ClockLabelChangesEverySecond)
{
    // Date and time are separated by two blanks, and the anchors allow no other text around them.
    const QRegularExpression shape(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}  \\d\\d:\\d\\d:\\d\\d$"));
    const QString first = p->dateTime.lblDateTime->text();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    // Hidden, the page's clock still runs.
    ASSERT_FALSE(p->dateTime.isVisible());
    // Three seconds leave room for a one-second tick on a slow machine. qWait runs the event loop
    // between the looks at the label; without it the page's timer could not fire.
    QDeadlineTimer deadline(3000);
    while (p->dateTime.lblDateTime->text() == first && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_NE(p->dateTime.lblDateTime->text(), first);
    EXPECT_TRUE(shape.match(p->dateTime.lblDateTime->text()).hasMatch());
}

TEST_F(ServicePagesTest, SecretsStayOutOfTheSavedValues)
{
    p->writeSerial.edtSCPassword->setText(QStringLiteral("1234"));
    p->writeSerial.edtNewSCPassword->setText(QStringLiteral("5678"));
    p->writeSerial.edtSerialNumber->setText(QStringLiteral("42"));
    p->mono.edtToken->setText(QStringLiteral("TOKEN"));
    p->findDevice.Memo->setPlainText(QStringLiteral("Устройство найдено."));
    p->presenter.Memo->setPlainText(QStringLiteral("Бумага на входе в накопитель [да]"));
    {
        // The inner block ends the life of this registry object before the key is opened again for
        // loading.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), true));
        for (QWidget *page : std::initializer_list<QWidget *>{&p->writeSerial, &p->mono, &p->findDevice, &p->presenter})
            SaveControlParams(page->objectName(), page, reg);
    }

    ServicePages restarted;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TestBenchParamKey(), false));
    for (QWidget *page : std::initializer_list<QWidget *>{&restarted.writeSerial, &restarted.mono,
                                                          &restarted.findDevice, &restarted.presenter})
        LoadControlParams(page->objectName(), page, reg);
    EXPECT_EQ(restarted.writeSerial.edtSCPassword->text(), QString());
    EXPECT_EQ(restarted.writeSerial.edtNewSCPassword->text(), QString());
    EXPECT_EQ(restarted.mono.edtToken->text(), QString());
    // The ordinary values must come back. Otherwise the empty secrets above could simply mean that
    // nothing was saved or loaded.
    EXPECT_EQ(restarted.writeSerial.edtSerialNumber->text(), QStringLiteral("42"));
    EXPECT_EQ(restarted.findDevice.Memo->toPlainText(), QStringLiteral("Устройство найдено."));
    EXPECT_EQ(restarted.presenter.Memo->toPlainText(), QStringLiteral("Бумага на входе в накопитель [да]"));
    // An empty box after loading would not show whether a secret had been written, so the stored
    // names are searched as well. A box such as edtSCPassword would give itself away by its name.
    for (const QString &name : reg.GetValueNames())
        EXPECT_FALSE(name.contains(QStringLiteral("Password")) || name.contains(QStringLiteral("Token")))
            << name.toStdString();
}

} // namespace
