/*
 * Connects the driver to a print server, locks and frees COM ports, and creates or deletes the
 * driver object. Device commands run as page actions, while creating, deleting and browsing for a
 * computer run under Guard alone. Each click asks for the driver anew, since it may have been
 * deleted in between. The computer name and port are copied from the driver when the page is shown
 * and written back just before the commands that use them.
 */
#include "testbench/pages/device/fmuPrintServer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shared/LangUtils.h"
#include "testbench/frame/CompName.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/ServicePageControls.h"

using namespace ServicePageControls;

TfmPrintServer::TfmPrintServer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintServer"));
    setWindowTitle(QStringLiteral("Сервер печати"));

    edtComputerName = NewEdit(this, "edtComputerName");
    edtComputerName->setMaxLength(4096);
    btnComputerName = NewButton(this, "btnComputerName", "...");
    // The width follows the button's own height plus 8 pixels, which keeps the "..." button nearly
    // square in any font.
    btnComputerName->setFixedWidth(btnComputerName->sizeHint().height() + 8);
    // The list stays empty until Initialize fills it.
    cbCOMNumber = new QComboBox(this);
    cbCOMNumber->setObjectName(QStringLiteral("cbCOMNumber"));
    btnServerConnect = NewButton(this, "btnServerConnect", "Подключиться к серверу");
    btnServerDisconnect = NewButton(this, "btnServerDisconnect", "Отключиться от сервера");
    btnLockPort = NewButton(this, "btnLockPort", "Занять порт");
    btnUnlockPort = NewButton(this, "btnUnlockPort", "Освободить порт");
    btnAdminUnlockPort = NewButton(this, "btnAdminUnlockPort", "Освободить порт (администратор)");
    btnAdminUnlockPorts = NewButton(this, "btnAdminUnlockPorts", "Освободить порты (администратор)");
    btnCreateDriver = NewButton(this, "btnCreateDriver", "Создать драйвер");
    btnDeleteDriver = NewButton(this, "btnDeleteDriver", "Удалить драйвер");

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(GetRes("Имя компьютера:"), this), 0, 0);
    grid->addWidget(edtComputerName, 0, 1);
    grid->addWidget(btnComputerName, 0, 2);
    grid->addWidget(btnServerConnect, 1, 1, 1, 2);
    grid->addWidget(btnServerDisconnect, 2, 1, 1, 2);
    grid->addWidget(new QLabel(GetRes("COM порт:"), this), 3, 0);
    grid->addWidget(cbCOMNumber, 3, 1, 1, 2);
    grid->addWidget(btnLockPort, 4, 1, 1, 2);
    grid->addWidget(btnUnlockPort, 5, 1, 1, 2);
    grid->addWidget(btnAdminUnlockPort, 6, 1, 1, 2);
    grid->addWidget(btnAdminUnlockPorts, 7, 1, 1, 2);
    grid->addWidget(btnCreateDriver, 8, 1, 1, 2);
    grid->addWidget(btnDeleteDriver, 9, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(10, 1);

    BindAction(btnServerConnect, &QPushButton::clicked, &TfmPrintServer::btnServerConnectClick);
    // Commands without input from the page are short lambdas. Driver() is called inside them, at
    // the click, so no reference to a deleted driver is kept.
    BindAction(btnServerDisconnect, &QPushButton::clicked, [] { Driver().ServerDisconnect(); });
    BindAction(btnLockPort, &QPushButton::clicked, &TfmPrintServer::btnLockPortClick);
    BindAction(btnUnlockPort, &QPushButton::clicked, [] { Driver().UnlockPort(); });
    BindAction(btnAdminUnlockPort, &QPushButton::clicked, [] { Driver().AdminUnlockPort(); });
    BindAction(btnAdminUnlockPorts, &QPushButton::clicked, [] { Driver().AdminUnlockPorts(); });
    // Outside the page action protocol: the result panel stays as it was.
    connect(btnCreateDriver, &QPushButton::clicked, this, [this] { Guard([this] { btnCreateDriverClick(); }); });
    connect(btnDeleteDriver, &QPushButton::clicked, this, [this] { Guard([this] { btnDeleteDriverClick(); }); });
    connect(btnComputerName, &QPushButton::clicked, this, [this] { Guard([this] { btnComputerNameClick(); }); });
}

void TfmPrintServer::Initialize()
{
    // The handlers take the port number as index + 1, so the list must run from port 1 upwards
    // without gaps.
    FillComNumbers(cbCOMNumber);
}

// Refreshes the fields from the driver each time the page appears, replacing edits that were not
// sent.
void TfmPrintServer::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    // Without this test, showing the page would bring back a driver the user has just deleted; the
    // fields then keep their last contents.
    if (!DriverExists())
        return;
    // Reading the properties may throw, and an exception must not escape from a Qt event handler.
    Guard([this] {
        TDriver &d = Driver();
        SelectComNumber(cbCOMNumber, d.ComNumber);
        edtComputerName->setText(d.ComputerName);
    });
}

// The name has to be set before the call. This is the only place here that writes it, so an edited
// name has no effect until this button is pressed.
void TfmPrintServer::btnServerConnectClick()
{
    TDriver &d = Driver();
    d.ComputerName = edtComputerName->text();
    d.ServerConnect();
}

void TfmPrintServer::btnLockPortClick()
{
    TDriver &d = Driver();
    // The first item, index 0, stands for port 1; the fifth, index 4, for port 5.
    d.ComNumber = cbCOMNumber->currentIndex() + 1;
    d.LockPort();
}

void TfmPrintServer::btnCreateDriverClick()
{
    // The value is of no interest: asking for the driver and reading a property is what brings the
    // object into being.
    const QVariant control = Driver().ControlInterface;
    Q_UNUSED(control);
}

void TfmPrintServer::btnDeleteDriverClick()
{
    FreeDriver();
}

void TfmPrintServer::btnComputerNameClick()
{
    QString name;
    // The edit changes only when a computer was chosen; cancelling keeps the old name.
    if (BrowseComputer(this, name, GetRes("Укажите имя компьютера"), -1))
        edtComputerName->setText(name);
}

// Wraps itself in Action, as it is not bound to a button here. It sends the selected port but not
// the computer name, which stays as the driver has it.
void TfmPrintServer::Connect()
{
    Action([this] {
        TDriver &d = Driver();
        d.ComNumber = cbCOMNumber->currentIndex() + 1;
        d.Connect();
    });
}

void TfmPrintServer::Disconnect()
{
    Action([] { Driver().Disconnect(); });
}
