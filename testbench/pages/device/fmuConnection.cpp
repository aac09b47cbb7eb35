/*
 * Edits the driver's connection settings and runs its connect, exchange-parameter and wait
 * operations. The fields are loaded from the driver when the page is shown; a button handler
 * writes the ones it needs into driver properties, calls the operation and ends in UpdatePage,
 * which reads the connected state back. The driver thus stays the source of truth for the check
 * box, whatever the user clicked. The TCP port is held as a one-byte code in the form and
 * converted to and from the port number at the driver's edge.
 */
#include "testbench/pages/device/fmuConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "shared/untUtil.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/ServicePageControls.h"

using namespace ServicePageControls;

namespace {

// The driver's number for this interface. It is the item's data in the list and also decides
// whether the TCP fields are enabled.
constexpr int TCPSocketInterface = 128;
// Tag that keeps a control out of the saved values.
constexpr int NotSavedTag = 1000;

// Keeps the low byte of a field that accepts larger numbers: 300 gives 44 and -1 gives 255.
uint8_t CodeOfSpin(const QSpinBox *box)
{
    return uint8_t(box->value() & 0xFF);
}

} // namespace

TfmConnection::TfmConnection(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmConnection"));
    setWindowTitle(QStringLiteral("Связь"));

    cbPortNumber = new QComboBox(this);
    cbPortNumber->setObjectName(QStringLiteral("cbPortNumber"));
    cbCOMNumber = new QComboBox(this);
    cbCOMNumber->setObjectName(QStringLiteral("cbCOMNumber"));
    cbCOMNumber->setMaxVisibleItems(16);
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    FillBaudRates(cbBaudRate);
    seTimeout = Unbounded(this, "seTimeout", 0);
    seTCPPortCode = Unbounded(this, "seTCPPortCode", 0);
    edtTCPPortReal = NewEdit(this, "edtTCPPortReal", true);
    chkConnected = new QCheckBox(GetRes("Устройство подключено"), this);
    chkConnected->setObjectName(QStringLiteral("chkConnected"));
    // The box mirrors the live state of the driver, so a stored value would be meaningless at the
    // next start.
    SetTag(chkConnected, NotSavedTag);
    seConnectionTimeout = Unbounded(this, "seConnectionTimeout", 0);

    btnConnect = NewButton(this, "btnConnect", "Установить связь");
    btnDisconnect = NewButton(this, "btnDisconnect", "Разорвать связь");
    btnGetExchangeParam = NewButton(this, "btnGetExchangeParam", "Получить параметры");
    btnSetExchangeParam = NewButton(this, "btnSetExchangeParam", "Установить параметры");
    btnWaitConnection = NewButton(this, "btnWaitConnection", "Ожидать подключения");
    btnWaitForPrinting = NewButton(this, "btnWaitForPrinting", "Ожидать завершения печати");
    btnWaitForCheckClose = NewButton(this, "btnWaitForCheckClose", "Ожидать закрытия чека");

    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one row and moves the shared row counter on. The label is returned so that the two TCP
    // rows can keep theirs for enabling and disabling.
    auto addRow = [&](const QString &caption, QWidget *control, QPushButton *button) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
        return label;
    };
    addRow(GetRes("Интерфейс:"), cbPortNumber, btnConnect);
    addRow(GetRes("COM порт:"), cbCOMNumber, btnDisconnect);
    addRow(GetRes("Скорость:"), cbBaudRate, btnGetExchangeParam);
    addRow(GetRes("Таймаут:"), seTimeout, btnSetExchangeParam);
    lblTCPPortCode = addRow(GetRes("TCP порт (код):"), seTCPPortCode, nullptr);
    lblTCPPortReal = addRow(GetRes("TCP порт:"), edtTCPPortReal, nullptr);
    // Rows without a caption bypass addRow and must advance the counter themselves, or the next
    // row would land on top of them.
    grid->addWidget(chkConnected, row++, 1, 1, 2);
    addRow(GetRes("Таймаут ожидания:"), seConnectionTimeout, btnWaitConnection);
    grid->addWidget(btnWaitForPrinting, row++, 2);
    grid->addWidget(btnWaitForCheckClose, row++, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(cbPortNumber, &QComboBox::activated, this, [this] { Guard([this] { cbPortNumberChange(); }); });
    BindAction(btnConnect, &QPushButton::clicked, &TfmConnection::btnConnectClick);
    BindAction(btnDisconnect, &QPushButton::clicked, &TfmConnection::btnDisconnectClick);
    BindAction(btnGetExchangeParam, &QPushButton::clicked, &TfmConnection::btnGetExchangeParamClick);
    BindAction(btnSetExchangeParam, &QPushButton::clicked, &TfmConnection::btnSetExchangeParamClick);
    // Uses clicked and not toggled: UpdatePage calls setChecked, which emits toggled, and that
    // would write the state back to the driver as if the user had asked for it.
    BindAction(chkConnected, &QCheckBox::clicked, &TfmConnection::chkConnectedClick);
    BindAction(btnWaitConnection, &QPushButton::clicked, &TfmConnection::btnWaitConnectionClick);
    BindAction(btnWaitForPrinting, &QPushButton::clicked, &TfmConnection::btnWaitForPrintingClick);
    BindAction(btnWaitForCheckClose, &QPushButton::clicked, &TfmConnection::btnWaitForCheckCloseClick);
}

// Fills the lists and selects the first interface. The interface list is cleared first, so a
// second call does not double its items.
void TfmConnection::Initialize()
{
    FillComNumbers(cbCOMNumber);
    cbPortNumber->clear();
    const struct
    {
        const char *text;
        int number;
    } interfaces[] = {{"RS-232", 0}, {"Bluetooth", 1}, {"USB", 2}, {"WiFi", 3}, {"TCP socket", TCPSocketInterface}};
    // The driver's number is stored as item data because it is not always the position: "TCP
    // socket" is at index 4 but has number 128.
    for (const auto &i : interfaces)
        cbPortNumber->addItem(GetRes(i.text), i.number);
    cbPortNumber->setCurrentIndex(0);
    // Selecting an item from code does not emit activated, so the TCP fields are brought into line
    // by hand.
    cbPortNumberChange();
}

// Enables the TCP fields and their labels for the TCP interface alone. Their values are kept while
// they are disabled.
void TfmConnection::cbPortNumberChange()
{
    const bool tcp = SelectedInterface() == TCPSocketInterface;
    for (QWidget *w : {static_cast<QWidget *>(seTCPPortCode), static_cast<QWidget *>(edtTCPPortReal),
                       static_cast<QWidget *>(lblTCPPortCode), static_cast<QWidget *>(lblTCPPortReal)})
        w->setEnabled(tcp);
}

// With nothing selected the data would be an empty variant, whose toInt gives 0, the number of
// RS-232; -1 keeps the two cases apart.
int TfmConnection::SelectedInterface() const
{
    return cbPortNumber->currentIndex() < 0 ? -1 : cbPortNumber->currentData().toInt();
}

// Without a driver the box keeps its state.
void TfmConnection::UpdatePage()
{
    if (DriverExists())
        chkConnected->setChecked(bool(Driver().Connected));
}

// Loads the driver's current values each time the page is shown, replacing edits that were not
// sent to it.
void TfmConnection::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    if (!DriverExists())
        return;
    Guard([this] {
        TDriver &d = Driver();
        seTimeout->setValue(d.Timeout);
        // The driver's baud rate is used directly as a list index, here and when writing it back,
        // so the list must keep the driver's order.
        cbBaudRate->setCurrentIndex(d.BaudRate);
        SelectComNumber(cbCOMNumber, d.ComNumber);
        // Read once, so the port number and its code are derived from the same value.
        const int port = d.TCPPort;
        edtTCPPortReal->setText(QString::number(port));
        seTCPPortCode->setValue(EncodeTCPPort(uint16_t(port)));
        seConnectionTimeout->setValue(d.ConnectionTimeout);
    });
}

void TfmConnection::edtTCPPortCodeChange()
{
    edtTCPPortReal->setText(QString::number(DecodeTCPPort(CodeOfSpin(seTCPPortCode))));
}

void TfmConnection::btnConnectClick()
{
    TDriver &d = Driver();
    // The list counts from 0 and the driver from 1: the first entry gives port number 1.
    d.ComNumber = cbCOMNumber->currentIndex() + 1;
    d.BaudRate = cbBaudRate->currentIndex();
    d.Timeout = seTimeout->value();
    d.TCPPort = int(DecodeTCPPort(CodeOfSpin(seTCPPortCode)));
    d.Connect();
    // Shows the state the driver reports, so a failed attempt leaves the box unticked if the
    // driver says it is not connected.
    UpdatePage();
}

void TfmConnection::btnDisconnectClick()
{
    Driver().Disconnect();
    UpdatePage();
}

void TfmConnection::btnGetExchangeParamClick()
{
    TDriver &d = Driver();
    // Set before the call, so the request goes out with the interface selected on the page.
    d.PortNumber = SelectedInterface();
    // The fields are overwritten only on success (0); after an error the user's entries remain.
    if (d.GetExchangeParam() == 0) {
        seTimeout->setValue(d.Timeout);
        cbBaudRate->setCurrentIndex(d.BaudRate);
        seTCPPortCode->setValue(EncodeTCPPort(uint16_t(int(d.TCPPort))));
    }
    UpdatePage();
}

// All four properties are written before SetExchangeParam, which takes no arguments and works from
// them.
void TfmConnection::btnSetExchangeParamClick()
{
    TDriver &d = Driver();
    d.Timeout = seTimeout->value();
    d.BaudRate = cbBaudRate->currentIndex();
    d.TCPPort = int(DecodeTCPPort(CodeOfSpin(seTCPPortCode)));
    d.PortNumber = SelectedInterface();
    d.SetExchangeParam();
    UpdatePage();
}

// Assigning the property asks the driver to change its state, and UpdatePage then shows what it
// reports, which may differ from the click.
void TfmConnection::chkConnectedClick()
{
    Driver().Connected = chkConnected->isChecked();
    UpdatePage();
}

// Common body of the three wait buttons: same timeout field, same refresh afterwards, with the
// driver method passed in. The call works on a TDriver because that class derives from TKelvo.
void TfmConnection::Wait(int (TKelvo::*operation)())
{
    TDriver &d = Driver();
    d.ConnectionTimeout = seConnectionTimeout->value();
    (d.*operation)();
    UpdatePage();
}

void TfmConnection::btnWaitConnectionClick()
{
    Wait(&TKelvo::WaitConnection);
}

void TfmConnection::btnWaitForPrintingClick()
{
    Wait(&TKelvo::WaitForPrinting);
}

void TfmConnection::btnWaitForCheckCloseClick()
{
    Wait(&TKelvo::WaitForCheckClose);
}

// Wraps itself in Action because no button of this page is bound to it, whereas the button
// handlers get their wrapping from BindAction. The same holds for AdminUnlockPorts.
void TfmConnection::AdminUnlockPort()
{
    Action([] { Driver().AdminUnlockPort(); });
}

void TfmConnection::AdminUnlockPorts()
{
    Action([] { Driver().AdminUnlockPorts(); });
}
