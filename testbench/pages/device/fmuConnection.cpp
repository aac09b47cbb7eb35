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

namespace {

constexpr int TCPSocketInterface = 128;
// Tag that keeps a control out of the saved values.
constexpr int NotSavedTag = 1000;

QSpinBox *Unbounded(QWidget *parent, const char *name, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(INT_MIN, INT_MAX);
    box->setValue(value);
    return box;
}

QPushButton *NewButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(GetRes(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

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
    for (const char *rate : {"2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"})
        cbBaudRate->addItem(QLatin1String(rate));
    seTimeout = Unbounded(this, "seTimeout", 0);
    seTCPPortCode = Unbounded(this, "seTCPPortCode", 0);
    edtTCPPortReal = new QLineEdit(this);
    edtTCPPortReal->setObjectName(QStringLiteral("edtTCPPortReal"));
    edtTCPPortReal->setReadOnly(true);
    chkConnected = new QCheckBox(GetRes("Устройство подключено"), this);
    chkConnected->setObjectName(QStringLiteral("chkConnected"));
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
    BindAction(chkConnected, &QCheckBox::clicked, &TfmConnection::chkConnectedClick);
    BindAction(btnWaitConnection, &QPushButton::clicked, &TfmConnection::btnWaitConnectionClick);
    BindAction(btnWaitForPrinting, &QPushButton::clicked, &TfmConnection::btnWaitForPrintingClick);
    BindAction(btnWaitForCheckClose, &QPushButton::clicked, &TfmConnection::btnWaitForCheckCloseClick);
}

void TfmConnection::Initialize()
{
    cbCOMNumber->clear();
    for (int i = 1; i <= 256; ++i)
        cbCOMNumber->addItem(QStringLiteral("COM%1").arg(i), i);
    cbPortNumber->clear();
    const struct
    {
        const char *text;
        int number;
    } interfaces[] = {{"RS-232", 0}, {"Bluetooth", 1}, {"USB", 2}, {"WiFi", 3}, {"TCP socket", TCPSocketInterface}};
    for (const auto &i : interfaces)
        cbPortNumber->addItem(GetRes(i.text), i.number);
    cbPortNumber->setCurrentIndex(0);
    cbPortNumberChange();
}

void TfmConnection::cbPortNumberChange()
{
    const bool tcp = SelectedInterface() == TCPSocketInterface;
    for (QWidget *w : {static_cast<QWidget *>(seTCPPortCode), static_cast<QWidget *>(edtTCPPortReal),
                       static_cast<QWidget *>(lblTCPPortCode), static_cast<QWidget *>(lblTCPPortReal)})
        w->setEnabled(tcp);
}

int TfmConnection::SelectedInterface() const
{
    return cbPortNumber->currentIndex() < 0 ? -1 : cbPortNumber->currentData().toInt();
}

void TfmConnection::UpdatePage()
{
    if (DriverExists())
        chkConnected->setChecked(bool(Driver().Connected));
}

void TfmConnection::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    if (!DriverExists())
        return;
    Guard([this] {
        TDriver &d = Driver();
        seTimeout->setValue(d.Timeout);
        cbBaudRate->setCurrentIndex(d.BaudRate);
        const int com = d.ComNumber;
        // Outside 1..256 no port is selected.
        cbCOMNumber->setCurrentIndex(com >= 1 && com <= cbCOMNumber->count() ? com - 1 : -1);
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
    d.ComNumber = cbCOMNumber->currentIndex() + 1;
    d.BaudRate = cbBaudRate->currentIndex();
    d.Timeout = seTimeout->value();
    d.TCPPort = int(DecodeTCPPort(CodeOfSpin(seTCPPortCode)));
    d.Connect();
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
    d.PortNumber = SelectedInterface();
    if (d.GetExchangeParam() == 0) {
        seTimeout->setValue(d.Timeout);
        cbBaudRate->setCurrentIndex(d.BaudRate);
        seTCPPortCode->setValue(EncodeTCPPort(uint16_t(int(d.TCPPort))));
    }
    UpdatePage();
}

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

void TfmConnection::chkConnectedClick()
{
    Driver().Connected = chkConnected->isChecked();
    UpdatePage();
}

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

void TfmConnection::AdminUnlockPort()
{
    Action([] { Driver().AdminUnlockPort(); });
}

void TfmConnection::AdminUnlockPorts()
{
    Action([] { Driver().AdminUnlockPorts(); });
}
