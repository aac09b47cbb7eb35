/*
 * Builds the driver's properties dialog and carries the settings between its controls and the
 * driver. LoadFrom fills the controls, the user edits them, and SaveTo checks the passwords,
 * writes everything back and saves it. The OK button only closes the dialog, so the driver stays
 * unchanged until SaveTo is called. The lists keep the driver's codes as item data, so a position
 * in a list need not equal its code. A changed emulator start is stored separately and restarts
 * the bench.
 */
#include "kelvo/fmuKelvoProperties.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/Bench.h"
#include "kelvo/emulator/StartingState.h"
#include "platform/Dialogs.h"
#include "shared/BaudRates.h"

namespace {
struct ConnectionKind
{
    int code;
    const char *text;
};
// The codes have a gap: the fourth entry has position 3 but code 6, so code must go through the
// item data and not the index.
const ConnectionKind ConnectionKinds[] = {
    {0, "Локальный COM-порт"},
    {1, "COM-порт удаленного компьютера (DCOM)"},
    {2, "COM-порт удаленного компьютера (TCP)"},
    {6, "TCP-сокет"},
};
} // namespace

TfmKelvoProperties::TfmKelvoProperties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmKelvoProperties"));
    setWindowTitle(QStringLiteral("Свойства драйвера"));

    cbConnectionType = new QComboBox(this);
    cbConnectionType->setObjectName(QStringLiteral("cbConnectionType"));
    for (const ConnectionKind &k : ConnectionKinds)
        cbConnectionType->addItem(QString::fromUtf8(k.text), k.code);

    seComNumber = new QSpinBox(this);
    seComNumber->setObjectName(QStringLiteral("seComNumber"));
    // A spin box clamps what it is given: a driver value of 0 would show as 1 and be saved as 1.
    seComNumber->setRange(1, 256);

    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    // The item shows the speed but carries its code, which is what the driver's BaudRate holds.
    for (int code = 0; code < BaudRateCount; ++code)
        cbBaudRate->addItem(QString::number(IntToBaudRate(code)), code);

    edtComputerName = new QLineEdit(this);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    edtIPAddress = new QLineEdit(this);
    edtIPAddress->setObjectName(QStringLiteral("edtIPAddress"));

    seTCPPort = new QSpinBox(this);
    seTCPPort->setObjectName(QStringLiteral("seTCPPort"));
    seTCPPort->setRange(0, 65535);

    seTimeout = new QSpinBox(this);
    seTimeout->setObjectName(QStringLiteral("seTimeout"));
    seTimeout->setRange(0, 60000);
    seTimeout->setSuffix(QStringLiteral(" мс"));

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // The validator limits typing but still lets the field be left empty, so SaveTo parses the
    // text again.
    edtPassword->setValidator(new QIntValidator(0, 2147483647, edtPassword));

    edtSysAdminPassword = new QLineEdit(this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setEchoMode(QLineEdit::Password);
    edtSysAdminPassword->setValidator(new QIntValidator(0, 2147483647, edtSysAdminPassword));

    cbEmulatorStart = new QComboBox(this);
    cbEmulatorStart->setObjectName(QStringLiteral("cbEmulatorStart"));
    for (EmulatorStart start : {EmulatorStart::New, EmulatorStart::RegisteredWithDocuments})
        cbEmulatorStart->addItem(EmulatorStartText(start), int(start));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Тип подключения:"), cbConnectionType);
    form->addRow(QStringLiteral("COM-порт:"), seComNumber);
    form->addRow(QStringLiteral("Скорость:"), cbBaudRate);
    form->addRow(QStringLiteral("Имя компьютера:"), edtComputerName);
    form->addRow(QStringLiteral("IP-адрес:"), edtIPAddress);
    form->addRow(QStringLiteral("TCP-порт:"), seTCPPort);
    form->addRow(QStringLiteral("Таймаут:"), seTimeout);
    form->addRow(QStringLiteral("Пароль:"), edtPassword);
    form->addRow(QStringLiteral("Пароль системного администратора:"), edtSysAdminPassword);
    form->addRow(QStringLiteral("Эмулятор ККТ при запуске:"), cbEmulatorStart);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Accepting does not check the passwords; that happens in SaveTo, after the dialog has closed
    // or wherever the caller invokes it.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only now because adding the first item to an empty list already changes its index,
    // and UpdateEnabled would then touch controls not yet created.
    connect(cbConnectionType, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    // The first selection was made before the connection, so the initial state is set by hand.
    UpdateEnabled();
}

// Type 0 enables the port and speed, types 1 and 2 the computer name as well, and type 6 only the
// address and TCP port. Any other type disables all five. Disabled controls keep their values, and
// SaveTo still writes them.
void TfmKelvoProperties::UpdateEnabled()
{
    const int type = cbConnectionType->currentData().toInt();
    const bool serial = type == 0 || type == 1 || type == 2;
    seComNumber->setEnabled(serial);
    cbBaudRate->setEnabled(serial);
    edtComputerName->setEnabled(type == 1 || type == 2);
    edtIPAddress->setEnabled(type == 6);
    seTCPPort->setEnabled(type == 6);
}

void TfmKelvoProperties::LoadFrom(TKelvo &driver)
{
    // The named variable keeps the session until the function ends, over all the reads below.
    auto session = driver.session();
    int index = cbConnectionType->findData(driver.ConnectionType.value());
    if (index < 0) {
        // A type the dialog does not offer stays as it is until the user picks one.
        cbConnectionType->addItem(QString::number(driver.ConnectionType.value()), driver.ConnectionType.value());
        // A new item is appended last. On a later load findData finds it, so it is not added
        // twice.
        index = cbConnectionType->count() - 1;
    }
    cbConnectionType->setCurrentIndex(index);
    seComNumber->setValue(driver.ComNumber);
    const int baud = cbBaudRate->findData(driver.BaudRate.value());
    // Unlike an unknown connection type, an unknown speed code is not kept: the entry at position
    // 1, which has code 1, is selected and would be saved.
    cbBaudRate->setCurrentIndex(baud < 0 ? 1 : baud);
    edtComputerName->setText(driver.ComputerName);
    edtIPAddress->setText(driver.IPAddress);
    seTCPPort->setValue(driver.TCPPort);
    seTimeout->setValue(driver.Timeout);
    edtPassword->setText(QString::number(driver.Password.value()));
    edtSysAdminPassword->setText(QString::number(driver.SysAdminPassword.value()));
    cbEmulatorStart->setCurrentIndex(cbEmulatorStart->findData(int(StoredEmulatorStart())));
    // Selecting the index that is already current sends no signal, so the controls are updated
    // explicitly.
    UpdateEnabled();
}

bool TfmKelvoProperties::SaveTo(TKelvo &driver)
{
    bool ok = false;
    // toInt fails on empty text, on anything but a number and on overflow. Both passwords are
    // parsed before the first assignment, so a refusal leaves the driver unchanged.
    const int password = edtPassword->text().trimmed().toInt(&ok);
    bool adminOk = false;
    const int sysAdminPassword = edtSysAdminPassword->text().trimmed().toInt(&adminOk);
    if (!ok || !adminOk) {
        ShowMessage(QStringLiteral("Некорректное значение пароля"));
        return false;
    }
    // Taken after the checks, so the session is not held while the message is shown.
    auto session = driver.session();
    driver.ConnectionType = cbConnectionType->currentData().toInt();
    driver.ComNumber = seComNumber->value();
    driver.BaudRate = cbBaudRate->currentData().toInt();
    driver.ComputerName = edtComputerName->text().trimmed();
    driver.IPAddress = edtIPAddress->text().trimmed();
    driver.TCPPort = seTCPPort->value();
    driver.Timeout = seTimeout->value();
    driver.Password = password;
    driver.SysAdminPassword = sysAdminPassword;
    driver.SaveSettings();
    const auto start = EmulatorStart(cbEmulatorStart->currentData().toInt());
    // An unchanged choice leaves the running bench alone.
    if (start != StoredEmulatorStart()) {
        StoreEmulatorStart(start);
        // The snapshot is taken after the assignments above, so the bench restarts with the new
        // settings.
        Bench::Instance().Restart(driver.Snapshot(), start);
    }
    return true;
}
