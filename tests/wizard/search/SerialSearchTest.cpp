/*
 * Tests the serial search from the bottom up: port names, hardware identifiers and rate codes as
 * plain functions, then the exact driver calls of one probe, then the whole page. The probe tests
 * hand the searcher a scripted device through the factory and compare its call log. The page tests
 * replace the port list, place registers on the bench and wait for the status label. Searches run
 * beside the test, so final results are read only after a wait has seen the end.
 */
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>

#include "SearchFixture.h"
#include "platform/Exceptions.h"
#include "shared/ComDevicePaths.h"
#include "support/kelvo/ScriptedDevice.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// Only the first bracketed group counts: "Odd (LPT1) (COM3)" gives -1 although a COM name follows,
// and "Two (COM5) (COM6)" gives 5. A missing closing bracket or a number that cannot be read gives
// -1 too.
TEST(SerialPortNames, PortNumberOfDisplayName)
{
    const struct
    {
        const char *name;
        int com;
    } cases[] = {
        {"USB Serial Device (COM12)", 12},
        {"Communications Port (COM1)", 1},
        {"Printer Port (LPT1)", -1},
        {"Odd (LPT1) (COM3)", -1},
        {"No port at all", -1},
        {"Broken (COMx)", -1},
        {"Unclosed (COM4", -1},
        {"Two (COM5) (COM6)", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComNumberOfFriendlyName(QString::fromUtf8(c.name)), c.com) << c.name;
}

// The digits are hexadecimal, so 0E8D reads as 3725 in decimal. Zero doubles as "not there": the
// ACPI port and the one with unreadable vendor digits both report vendor 0.
TEST(SerialPortNames, VendorAndProductInAnyCase)
{
    const struct
    {
        const char *id;
        int vid;
        int pid;
    } cases[] = {
        {"USB\\VID_0E8D&PID_2012&REV_0100", 0x0E8D, 0x2012},
        {"usb\\vid_0e8d&pid_2012", 0x0E8D, 0x2012},
        {"USB\\Vid_1fc9&Pid_0083", 0x1FC9, 0x0083},
        {"ACPI\\PNP0501", 0, 0},
        {"USB\\PID_2012", 0, 0},          // no "vid_": no product number either
        {"USB\\VID_ZZZZ&PID_0001", 0, 1}, // digits that are none read as 0
        {"/dev/ttyS0", 0, 0},
    };
    for (const auto &c : cases) {
        TSerialPortRec rec;
        rec.HWStr = QString::fromLatin1(c.id);
        EXPECT_EQ(rec.vid(), c.vid) << c.id;
        EXPECT_EQ(rec.pid(), c.pid) << c.id;
    }
}

// A code is the rate's index in this table, so 5 is 57600 and 6 is 115200. The defaults agree in
// both directions: an unknown rate such as 1234 becomes code 6, and a code outside 0-9 becomes
// 115200.
TEST(SerialPortNames, BaudrateCodesAndTheirDefaults)
{
    const int rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int code = 0; code < 10; ++code) {
        EXPECT_EQ(TKelvoBaudrate::CodeToBaudrate(code), rates[code]);
        EXPECT_EQ(TKelvoBaudrate::BaudrateToCode(rates[code]), code);
    }
    EXPECT_EQ(TKelvoBaudrate::BaudrateToCode(1234), 6);
    EXPECT_EQ(TKelvoBaudrate::CodeToBaudrate(10), 115200);
    EXPECT_EQ(TKelvoBaudrate::CodeToBaudrate(-1), 115200);
}

// Without a mapping, /dev/ttySn is COM n+1, so ttyS11 is COM12, and other device names have no
// number. A mapping set with SetComDevicePath wins over that rule in both directions.
TEST(SerialPortNames, ComNumberOfADevicePathFollowsTheForwardRule)
{
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyS0")), 1);
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyS11")), 12);
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyUSB0")), -1);
    EXPECT_EQ(ComNumberOfDevicePath(QString()), -1);
    SetComDevicePath(7, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyUSB0")), 7);
    // COM1 moved elsewhere: /dev/ttyS0 is no COM port any more.
    SetComDevicePath(1, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyS0")), -1);
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyACM0")), 1);
    // Both mappings are dropped here because this test has no fixture to undo them; /dev/ttyS0
    // then reads as COM1 again.
    SetComDevicePath(1, QString());
    SetComDevicePath(7, QString());
    EXPECT_EQ(ComNumberOfDevicePath(QStringLiteral("/dev/ttyS0")), 1);
}

// Surviving ports keep the order of the source, and their texts lose the trailing spaces.
// IndexOfComNumber returns a position in the list, not a port number: COM1 is found at index 1,
// behind COM12.
TEST_F(SearchTest, EnumPortsKeepsOnlyNumberedPorts)
{
    SetPorts({{QStringLiteral("USB Serial Device (COM12)   "), QStringLiteral("USB\\VID_1FC9&PID_0083  ")},
              {QStringLiteral("Printer Port (LPT1)"), QStringLiteral("ACPI\\PNP0400")},
              {QStringLiteral("Modem"), QStringLiteral("ACPI\\PNP0500")},
              {QStringLiteral("Communications Port (COM1)"), QStringLiteral("ACPI\\PNP0501")}});
    TSerialPorts ports;
    ports.EnumPorts();
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].Name, QStringLiteral("COM12"));
    EXPECT_EQ(ports[0].FriendlyName, QStringLiteral("USB Serial Device (COM12)"));
    EXPECT_EQ(ports[0].HWStr, QStringLiteral("USB\\VID_1FC9&PID_0083"));
    EXPECT_EQ(ports[1].ComNumber, 1);
    EXPECT_EQ(ports.IndexOfComNumber(1), 1);
    EXPECT_EQ(ports.IndexOfComNumber(2), -1);
}

TEST_F(SearchTest, TheComputersPortsStartWithTheBenchsPlacements)
{
    // Replaces the fixture's own list with the default source. The bench is not cleared, so its
    // COM1 register is still there and comes before COM4.
    SetPortSource({});
    Bench::Instance().Place(BenchConnection::Serial(4, 5));
    Bench::Instance().Place(BenchConnection::Serial(4, 2)); // one record per number
    TSerialPorts ports;
    ports.EnumPorts();
    // A lower bound only, since ports of the machine running the test may follow the bench's two.
    ASSERT_GE(ports.size(), 2);
    EXPECT_EQ(ports[0].FriendlyName, QStringLiteral("Эмулятор ККТ (COM1)"));
    EXPECT_EQ(ports[1].Name, QStringLiteral("COM4"));
    QList<int> numbers;
    for (const TSerialPortRec &p : ports) {
        EXPECT_FALSE(numbers.contains(p.ComNumber)) << p.ComNumber;
        numbers.append(p.ComNumber);
    }
}

// The probe's driver calls, against a scripted device.
class ProbeSequenceTest : public SearchTest
{
protected:
    // Held by the fixture as well as by the searcher, so the log can still be read after Run has
    // returned.
    std::shared_ptr<ScriptedDevice> Device = std::make_shared<ScriptedDevice>();

    void SetUp() override
    {
        SearchTest::SetUp();
        // The lambda captures this fixture; the base TearDown removes the factory before the
        // fixture is destroyed.
        SetSearchDeviceFactory([this] { return Device; });
    }
    // Runs one complete probe of COM5 and copies the results into the fixture, because the
    // searcher is local to this call.
    TSearchState Run()
    {
        TKelvoSearchDevice searcher;
        TSearchParamsRec params;
        params.PortNumber = 5;
        // Shows up only in the writes of SetParams; the search steps write Timeout=1000 and
        // SearchTimeout=600 regardless.
        params.Timeout = 300;
        searcher.SetParams(params);
        // Creating the searcher and setting its parameters already call the driver, so the log is
        // cleared here to begin with the first rate's step.
        Device->ClearLog();
        searcher.Search();
        EXPECT_TRUE(WaitFor([&] { return searcher.GetState().Finished; }));
        Found = searcher.GetParams().Baudrate;
        Name = searcher.GetName();
        Serial = searcher.GetSerial();
        return searcher.GetState();
    }
    // The writes of one rate's step, before its LockPort.
    static QStringList StepWrites(int code)
    {
        // The log is compared as a whole, so the order counts. Each step sends the full set again,
        // not just the rate, and LockPort is the last entry.
        return {QStringLiteral("Disconnect"), QStringLiteral("ConnectionType=0"), QStringLiteral("ProtocolType=0"),
                QStringLiteral("ComNumber=5"), QStringLiteral("Timeout=1000"), QStringLiteral("SearchTimeout=600"),
                QStringLiteral("MaxCommandSendCount=1"), QStringLiteral("MaxAnswerReadCount=1"),
                QStringLiteral("BaudRate=%1").arg(code), QStringLiteral("LockPort")};
    }
    int Found = 0;
    QString Name;
    QString Serial;
};

// A failing lock ends only the current rate, so the probe goes through all ten. Nothing was
// locked, hence no UnlockPort: ten steps of ten writes plus a Disconnect each, and one more at the
// end, make 111 entries. The rates are tried in a fixed order that is not numeric.
TEST_F(ProbeSequenceTest, EveryRateInOrderAndDisconnectAfterAFailingLock)
{
    Device->SetDefaultResult(KelvoOp::LockPort, -3);
    const TSearchState state = Run();
    QStringList expected;
    for (int rate : {115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400})
        expected += StepWrites(TKelvoBaudrate::BaudrateToCode(rate)) + QStringList{QStringLiteral("Disconnect")};
    expected.append(QStringLiteral("Disconnect")); // the searcher's release
    EXPECT_EQ(Device->Sequence(), expected);
    EXPECT_FALSE(state.Succeded);
    EXPECT_EQ(state.Text, QStringLiteral("Не найдено"));
}

// Once LockPort has succeeded, UnlockPort and Disconnect must follow whether or not the device
// answers. Here code 6 (115200) fails at the metrics call and code 1 (4800) succeeds, after which
// the other eight rates are not tried.
TEST_F(ProbeSequenceTest, UnlockAndDisconnectAfterAFailingMetricsCallAndAfterASuccess)
{
    // The first rate: no answer; the second: the device.
    Device->SetResults(KelvoOp::GetDeviceMetrics, {-1, 0});
    Device->OnCall(KelvoOp::GetDeviceMetrics, [](KelvoState &s) {
        s.UDescription = QStringLiteral("  ККТ-Тест ");
        s.UModel = 19;
        return 0;
    });
    Device->OnCall(KelvoOp::ReadSerialNumber, [](KelvoState &s) {
        s.SerialNumber = QStringLiteral(" 0001234 ");
        return 0;
    });
    const TSearchState state = Run();
    const QStringList expected = StepWrites(6)
        + QStringList{QStringLiteral("GetDeviceMetrics"), QStringLiteral("UnlockPort"), QStringLiteral("Disconnect")}
        + StepWrites(1)
        + QStringList{QStringLiteral("GetDeviceMetrics"), QStringLiteral("ReadSerialNumber"), QStringLiteral("UnlockPort"),
                      QStringLiteral("Disconnect"), QStringLiteral("Disconnect")};
    EXPECT_EQ(Device->Sequence(), expected);
    EXPECT_TRUE(state.Succeded);
    EXPECT_EQ(state.DeviceID, 19);
    // The description is trimmed in the state text but the serial number keeps its spaces; GetName
    // and GetSerial return both trimmed.
    EXPECT_EQ(state.Text, QStringLiteral("ККТ-Тест, COM5, 4800, ЗН:  0001234 "));
    EXPECT_EQ(Found, 4800);
    EXPECT_EQ(Name, QStringLiteral("ККТ-Тест"));
    EXPECT_EQ(Serial, QStringLiteral("0001234"));
}

// Creation alone suspends the exchange and sets the defaults of 600 for the timeout and ten rates.
// SetParams then disconnects before it changes the port. It writes no BaudRate, because each
// search step sets its own.
TEST_F(ProbeSequenceTest, NewSearcherSuspendsTheOperatorExchangeAndTakesItsPort)
{
    TKelvoSearchDevice searcher;
    EXPECT_TRUE(bool(searcher.DeviceInstance().OFDExchangeSuspended));
    EXPECT_EQ(searcher.GetParams().Timeout, 600);
    EXPECT_EQ(searcher.GetBaudrates().size(), 10);
    Device->ClearLog();
    searcher.SetParams({7, 0, 300});
    EXPECT_EQ(Device->Sequence(), (QStringList{QStringLiteral("Disconnect"), QStringLiteral("ComNumber=7"),
                                               QStringLiteral("Timeout=300"), QStringLiteral("ConnectionType=0"),
                                               QStringLiteral("ProtocolType=0")}));
}

// The page on the emulated bench.
class SearchPageTest : public SearchTest
{
protected:
    void Show()
    {
        Page = std::make_unique<TfmSearchDevice>();
        Page->resize(700, 350);
        Page->show();
        // No main window is involved, so the test makes the call that starts the search itself.
        Page->PageShow();
    }
    bool WaitFinished(int ms = 20000)
    {
        return WaitFor([&] { return Page->lblStatus->text() == QStringLiteral("Поиск завершен"); }, ms);
    }
    QStringList Listed() const
    {
        QStringList texts;
        for (int i = 0; i < Page->lvDevices->count(); ++i)
            texts.append(Page->lvDevices->item(i)->text());
        return texts;
    }
    // One text per searcher in port order, including ports where nothing was found; Listed has
    // only the rows the page shows.
    QStringList StateTexts() const
    {
        QStringList texts;
        for (const ISearchDevicePtr &s : Page->SearchDevices())
            texts.append(s->GetState().Text);
        return texts;
    }
    void ClickItem(int row)
    {
        QListWidget *list = Page->lvDevices;
        // visualItemRect is in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    std::unique_ptr<TfmSearchDevice> Page;
};

// Follows one search from start to end: the progress image and the stop button are on while it
// runs, and the start button comes back when it ends.
TEST_F(SearchPageTest, DeviceAt57600IsListedWithItsText)
{
    // Removes the register the bench starts with, leaving only those placed below.
    Bench::Instance().Clear();
    PlaceAt(3, 57600);
    SetPorts({UsbPort(3)});
    Show();
    EXPECT_FALSE(Page->gifProgress->isHidden());
    EXPECT_FALSE(Page->btnStart->isEnabled());
    EXPECT_TRUE(Page->btnStop->isEnabled());
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("ККТ-Эмулятор, COM3, 57600, ЗН: 0012345678")});
    EXPECT_EQ(Page->SearchDevices().first()->GetParams().Baudrate, 57600);
    EXPECT_EQ(Page->SearchDevices().first()->GetState().DeviceID, 19);
    EXPECT_TRUE(Page->gifProgress->isHidden());
    EXPECT_TRUE(Page->btnStart->isEnabled());
    EXPECT_FALSE(Page->btnStop->isEnabled());
    // Listed, not chosen.
    EXPECT_TRUE(Page->lvDevices->selectedItems().isEmpty());
}

// A device that answers with an error still counts as found. On COM1 the metrics code 115 and its
// text are added at the end; on COM2 the failed serial read puts the error text where the number
// would be, and GetSerial returns that text. COM3 has no register. COM4 keeps the spaces in its
// text, while GetSerial trims them to "77".
TEST_F(SearchPageTest, WhatEachPortEndsWith)
{
    Bench::Instance().Clear();
    PlaceAt(1, 115200)->SetDeviceMetricsCode(115);
    PlaceAt(2, 115200)->FailNext(KelvoOp::ReadSerialNumber, 115);
    PlaceAt(4, 9600)->SetSerial(QStringLiteral("  77  "));
    SetPorts({UsbPort(1), UsbPort(2), UsbPort(3), UsbPort(4)});
    Show();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(StateTexts(), (QStringList{
        QStringLiteral("ККТ-Эмулятор, COM1, 115200, ЗН: 0012345678: 115, Команда не поддерживается в данном режиме"),
        QStringLiteral("ККТ-Эмулятор, COM2, 115200, ЗН: Команда не поддерживается в данном режиме"),
        QStringLiteral("Не найдено"),
        QStringLiteral("ККТ-Эмулятор, COM4, 9600, ЗН:   77  "),
    }));
    // The silent port is not listed.
    EXPECT_EQ(Listed().size(), 3);
    EXPECT_EQ(Page->SearchDevices().at(1)->GetSerial(), QStringLiteral("Команда не поддерживается в данном режиме"));
    EXPECT_EQ(Page->SearchDevices().at(3)->GetSerial(), QStringLiteral("77"));
}

// With no searcher to wait for, the page must still reach its finished state and enable the start
// button; the short limit of 1000 ms checks that it does so promptly.
TEST_F(SearchPageTest, NoPortsFinishesAtOnce)
{
    Show();
    ASSERT_TRUE(WaitFinished(1000));
    EXPECT_EQ(Page->lvDevices->count(), 0);
    EXPECT_TRUE(Page->SearchDevices().isEmpty());
    EXPECT_TRUE(Page->btnStart->isEnabled());
}

// Vendor and product must both match for a port to be skipped. COM2 shares only the vendor 0E8D
// and COM3 only the product 2012, so both are searched. The skipped port gets no searcher at all,
// which is why COM2 is at index 0.
TEST_F(SearchPageTest, OnlyThePortsOfTheExcludedDeviceAreSkipped)
{
    Bench::Instance().Clear();
    for (int com : {1, 2, 3})
        PlaceAt(com, 115200);
    SetPorts({UsbPort(1, "USB\\VID_0E8D&PID_2012&MI_00"), UsbPort(2, "usb\\vid_0e8d&pid_0003"),
              UsbPort(3, "USB\\VID_1234&PID_2012")});
    Show();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Page->SearchDevices().size(), 2);
    EXPECT_EQ(Page->SearchDevices().at(0)->GetParams().PortNumber, 2);
    EXPECT_EQ(Page->SearchDevices().at(1)->GetParams().PortNumber, 3);
    EXPECT_EQ(Listed().size(), 2);
}

// Nine silent rates come before 2400, so the searches are still far from their end when the second
// rate, 4800, appears and the stop button is clicked. The page then reports the usual finished
// text, while each searcher's own state says cancelled.
TEST_F(SearchPageTest, StopEndsEveryPortWithCancelled)
{
    Bench::Instance().Clear();
    Bench::Instance().SetWrongRateSilence(30);
    for (int com : {1, 2, 3})
        PlaceAt(com, 2400); // found only at the last rate
    SetPorts({UsbPort(1), UsbPort(2), UsbPort(3)});
    Show();
    ASSERT_TRUE(WaitFor([&] { return StateTexts().contains(QStringLiteral("Поиск: 4800")); }));
    EXPECT_TRUE(WaitFor([&] { return Page->lblStatus->text() == QStringLiteral("Поиск устройств.."); }));
    QTest::mouseClick(Page->btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(StateTexts(), QStringList(3, QStringLiteral("Поиск отменен")));
    EXPECT_EQ(Page->lvDevices->count(), 0);
}

// The firmware date limit includes its own day: 23.10.2018 is refused and 24.10.2018 passes. Next
// reports the refusal by an exception and leaves the shared driver disconnected in both cases.
TEST_F(SearchPageTest, NextRefusesOldFirmwareAndConnectsTheSharedInstance)
{
    Bench::Instance().Clear();
    auto reg = PlaceAt(2, 57600);
    SetPorts({UsbPort(2)});
    // The shared driver has to exist before Next, which copies the found connection into it.
    CreateDriver();
    Show();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Page->lvDevices->count(), 1);
    // A finished search selects nothing, so the row must be chosen before Next.
    ClickItem(0);
    ASSERT_EQ(Page->lvDevices->selectedItems().size(), 1);

    reg->SetSoftDate(QDate(2018, 10, 23));
    try {
        Page->Next();
        ADD_FAILURE() << "old firmware passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Прошивка ККТ устарела (23.10.2018).\r\n Требуется обновить прошивку"));
    }
    EXPECT_FALSE(bool(Driver().Connected));

    reg->SetSoftDate(QDate(2018, 10, 24));
    Page->Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
    EXPECT_EQ(Controller().KKTName, QStringLiteral("ККТ-Эмулятор"));
    EXPECT_EQ(Controller().KKTSN, QStringLiteral("0012345678"));
    EXPECT_EQ(int(Driver().ConnectionType), 0);
    EXPECT_EQ(int(Driver().ComNumber), 2);
    // The driver takes the rate as a code: 5 stands for the 57600 at which the device was found.
    EXPECT_EQ(int(Driver().BaudRate), 5);
    EXPECT_EQ(int(Driver().Timeout), 1000);
    EXPECT_FALSE(bool(Driver().Connected));
}

} // namespace
