/*
 * Carries a driver instance's property writes and operations to its Device and keeps the outcome
 * in FState. An assignment stores the value and then calls Written, while a named operation goes
 * through Execute; both hold the recursive lock, so nested calls on one thread pass and other
 * threads wait. The two dialogs run as operations too, and their codes land in ResultCode like a
 * device's. Connection settings and passwords come from the current user's registry key on
 * construction and go back through SaveSettings.
 */
#include "kelvo/Kelvo.h"

#include <QGuiApplication>
#include <QWidget>

#include "kelvo/KelvoRegistration.h"
#include "kelvo/fmuKelvoProperties.h"
#include "kelvo/fmuKelvoTables.h"
#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "shared/CodePages.h"
#include "shared/BinUtils.h"

namespace {

const char *const SettingsKey = "\\SOFTWARE\\Kelvo\\Param";

// One hook serves all instances in the process. The returned reference lets the setter replace it,
// and an empty function tests false, which selects the real dialog.
std::function<int(TfmKelvoProperties &)> &PropertiesHook()
{
    static std::function<int(TfmKelvoProperties &)> hook;
    return hook;
}

std::function<int(TfmKelvoTables &)> &TablesHook()
{
    static std::function<int(TfmKelvoTables &)> hook;
    return hook;
}

} // namespace

// The device has to exist before the body runs, because the initial description is its text for
// code 0. LoadSettings then stores values straight into FState, so the device gets no
// propertyWritten for them.
TKelvo::TKelvo(std::shared_ptr<Device> device)
    : FDevice(device ? std::move(device) : CreateDefaultDevice())
{
    FState.ResultCodeDescription = FDevice->resultText(0);
    RegisterKelvoClass();
    LoadSettings();
}

TKelvo::~TKelvo() = default;

// Waits until an operation running on another thread has ended, then swaps the device. FState
// stays, so the property values carry over to the new one.
void TKelvo::SetDevice(std::shared_ptr<Device> device)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FDevice = device ? std::move(device) : CreateDefaultDevice();
}

std::shared_ptr<Device> TKelvo::GetDevice() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FDevice;
}

// Copies FState as it stands: unlike a read through the property, it does not ask the device to
// refresh a live value first.
KelvoState TKelvo::Snapshot() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FState;
}

QString TKelvo::ClassID()
{
    return KelvoClassID();
}

QString TKelvo::ProgID()
{
    return KelvoProgID();
}

void TKelvo::SetDialogParent(QWidget *parent)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FDialogParent = parent;
}

void TKelvo::SetShowPropertiesHook(std::function<int(TfmKelvoProperties &)> hook)
{
    PropertiesHook() = std::move(hook);
}

void TKelvo::SetShowTablesHook(std::function<int(TfmKelvoTables &)> hook)
{
    TablesHook() = std::move(hook);
}

int TKelvo::RunShowTablesDlg()
{
    // ParentWnd names the owner window by its id; an unknown id owns nothing.
    QWidget *owner = QWidget::find(WId(FState.ParentWnd));
    if (owner)
        owner = owner->window();
    TfmKelvoTables dialog(*this, owner);
    // A failed load returns its code before any window opens, and Execute reports it as the
    // operation's result. Once the editor has run, the result is 0 however it was closed.
    const int code = dialog.LoadTables();
    if (code != 0)
        return code;
    if (TablesHook())
        TablesHook()(dialog);
    else if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        qWarning("ShowTablesDlg: no editor on the offscreen platform without a test hook");
    else
        dialog.exec();
    return 0;
}

// WriteProperty::assign calls this with the lock held and the new value already in FState. The
// fields set here are written directly, not through the proxies, so the two LineData views do not
// trigger each other endlessly.
void TKelvo::Written(KelvoProp prop)
{
    // LineData and LineDataHex are two views of one raster line: bytes as
    // windows-1251 characters, or hex pairs with blanks.
    if (prop == KelvoProp::LineData)
        FState.LineDataHex = BytesToHex(TextToAnsi(FState.LineData));
    else if (prop == KelvoProp::LineDataHex)
        FState.LineData = AnsiToText(HexToBytes(FState.LineDataHex));
    // The device hears of the write before a Connected write starts its operation, so it sees the
    // two in that order.
    FDevice->propertyWritten(prop, FState.get(prop));
    // Writing Connected connects or disconnects; the property then holds
    // what the link really is.
    if (prop == KelvoProp::Connected)
        Execute(FState.Connected ? KelvoOp::Connect : KelvoOp::Disconnect);
}

// ReadProperty::value calls this under the lock, only for properties that IsLiveProperty names,
// and returns the field after the device had its chance to update it.
void TKelvo::Reading(KelvoProp prop)
{
    FDevice->propertyRead(prop, FState);
}

// Each OPERATION entry of the member list becomes a method that passes the KelvoOp of the same
// name to Execute, so a new entry needs no code here.
#define OPERATION(Name) \
    int TKelvo::Name() { return Execute(KelvoOp::Name); }
#include "kelvo/KelvoMembers.inc"

int TKelvo::Execute(KelvoOp op)
{
    // Held for the whole operation, modal dialogs included. It must be recursive: a Connected
    // write arrives here with the lock already taken.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    int code;
    // A device may describe a failure more closely than its code's text.
    FState.ResultCodeDescription.clear();
    if (op == KelvoOp::ShowProperties)
        code = RunShowProperties();
    else if (op == KelvoOp::ShowTablesDlg)
        code = RunShowTablesDlg();
    else
        code = FDevice->execute(op, FState);
    FState.ResultCode = code;
    // Success takes the device's standard text even if the operation wrote one; a failure keeps
    // its own closer description and falls back to the text of its code.
    if (code == 0 || FState.ResultCodeDescription.isEmpty())
        FState.ResultCodeDescription = FDevice->resultText(code);
    if (FState.ResultCodeDescription.isEmpty() && code != 0)
        FState.ResultCodeDescription = QStringLiteral("Неизвестная ошибка (%1)").arg(code);
    return code;
}

int TKelvo::RunShowProperties()
{
    // The dialog is modal and the lock stays held, so no worker changes the
    // connection under it.
    TfmKelvoProperties dialog(FDialogParent);
    dialog.LoadFrom(*this);
    for (;;) {
        // Cancelling skips SaveTo, because the first test already ends the loop. If the dialog was
        // accepted but SaveTo returns false, it opens again with the user's entries.
        const int result = PropertiesHook() ? PropertiesHook()(dialog) : dialog.exec();
        if (result != QDialog::Accepted || dialog.SaveTo(*this))
            break;
        // A hook gets one attempt: with no user to correct the entries, a refused save could
        // repeat forever.
        if (PropertiesHook())
            break;
    }
    // Cancelling is no error, so the operation reports 0 either way.
    return 0;
}

void TKelvo::LoadSettings()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(SettingsKey)))
        return;
    // The field's current value is passed as the fallback, so a missing registry value leaves the
    // default in place.
    auto readInt = [&](const char *name, Integer &field) {
        const QString n = QString::fromLatin1(name);
        field = reg.ReadInteger(n, field);
    };
    auto readStr = [&](const char *name, WideString &field) {
        const QString n = QString::fromLatin1(name);
        field = reg.ReadString(n, field);
    };
    readInt("ConnectionType", FState.ConnectionType);
    readInt("ComNumber", FState.ComNumber);
    readInt("BaudRate", FState.BaudRate);
    readStr("ComputerName", FState.ComputerName);
    readStr("IPAddress", FState.IPAddress);
    {
        // Read into a local first, so a bad number never reaches FState: 70000 is reported as
        // refused and the earlier port stays.
        Integer port = FState.TCPPort;
        readInt("TCPPort", port);
        if (port >= 0 && port <= 65535)
            FState.TCPPort = port;
        else
            reg.ReportRefused(QStringLiteral("TCPPort"), QStringLiteral("out of range 0-65535"));
    }
    readInt("Timeout", FState.Timeout);
    // Passwords are kept protected; a value that does not open keeps the default.
    auto readPassword = [&](const char *name, Integer &field) {
        const QByteArray stored = reg.ReadBinaryData(QString::fromLatin1(name), QByteArray());
        if (stored.isEmpty())
            return;
        const auto plain = UnprotectData(stored);
        bool ok = false;
        // The opened bytes are the decimal digits that SaveSettings wrote. Both a failed opening
        // and text that is no number leave ok false, and the field keeps its value.
        const int password = plain ? QString::fromLatin1(*plain).toInt(&ok) : 0;
        if (ok)
            field = password;
    };
    readPassword("Password", FState.Password);
    readPassword("SysAdminPassword", FState.SysAdminPassword);
}

void TKelvo::SaveSettings()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (!reg.OpenKey(QString::fromLatin1(SettingsKey), true))
        return;
    // Value names and types must match those in LoadSettings, or a saved setting would not be
    // found again. The passwords are turned into decimal text before protection, the form
    // readPassword parses.
    TRegistryBatch batch;
    batch.Try([&] { reg.WriteInteger(QStringLiteral("ConnectionType"), FState.ConnectionType); });
    batch.Try([&] { reg.WriteInteger(QStringLiteral("ComNumber"), FState.ComNumber); });
    batch.Try([&] { reg.WriteInteger(QStringLiteral("BaudRate"), FState.BaudRate); });
    batch.Try([&] { reg.WriteString(QStringLiteral("ComputerName"), FState.ComputerName); });
    batch.Try([&] { reg.WriteString(QStringLiteral("IPAddress"), FState.IPAddress); });
    batch.Try([&] { reg.WriteInteger(QStringLiteral("TCPPort"), FState.TCPPort); });
    batch.Try([&] { reg.WriteInteger(QStringLiteral("Timeout"), FState.Timeout); });
    batch.Try([&] {
        reg.WriteBinaryData(QStringLiteral("Password"), ProtectData(QByteArray::number(FState.Password)));
    });
    batch.Try([&] {
        reg.WriteBinaryData(QStringLiteral("SysAdminPassword"), ProtectData(QByteArray::number(FState.SysAdminPassword)));
    });
    batch.Commit();
}
