/*
 * Remembers in the registry how an emulated register should start, and brings a register into that
 * state. The prepared start registers it, opens a shift and then adds receipts, in that order; a
 * new register is left as it is. Registration and shift go through the register's own operations,
 * while the receipts are put straight into its fiscal storage.
 */
#include "kelvo/emulator/StartingState.h"

#include "kelvo/emulator/EmulatedRegister.h"
#include "platform/Registry.h"

namespace {

const char *const SettingsKey = "\\SOFTWARE\\Kelvo\\Param";
const char *const ValueName = "EmulatorStart";

// What the register's registration report records.
FiscalRegistration Registration()
{
    FiscalRegistration r;
    r.inn = QStringLiteral("7700000000");
    r.rnm = QStringLiteral("0000000001000001");
    r.innOfd = QStringLiteral("7700000001");
    r.taxType = 1;
    r.workMode = 0;
    return r;
}

void Register(EmulatedRegister &reg)
{
    const FiscalRegistration r = Registration();
    KelvoState state;
    // Asked of the register, since the settings can replace the default administrator password.
    state.Password = reg.AdminPassword();
    state.INN = r.inn;
    state.KKTRegistrationNumber = r.rnm;
    state.TaxType = r.taxType;
    state.WorkMode = r.workMode;
    reg.execute(KelvoOp::FNBuildRegistrationReport, state);
    // The storage keeps the report as its document 1 (unless the register's
    // report put one there already).
    reg.WithFiscalStorage([&](EmulatedFiscalStorage &fs) {
        for (const FiscalDocument &d : fs.Documents())
            if (d.type == 1)
                return;
        fs.AddRegistration(r, false);
    });
}

} // namespace

EmulatorStart StoredEmulatorStart()
{
    try {
        TRegistry reg(TRegistry::HKEY_CURRENT_USER);
        const QString name = QString::fromLatin1(ValueName);
        // The conditions run left to right, so the value is read only once the key is open and the
        // type is known to be integer. Any other number also falls through to New.
        if (reg.OpenKeyReadOnly(QString::fromLatin1(SettingsKey)) && reg.GetDataType(name) == rdInteger
            && reg.ReadInteger(name) == int(EmulatorStart::RegisteredWithDocuments))
            return EmulatorStart::RegisteredWithDocuments;
    } catch (const std::exception &) {
        // An unreadable setting starts a new register.
    }
    return EmulatorStart::New;
}

void StoreEmulatorStart(EmulatorStart start)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (reg.OpenKey(QString::fromLatin1(SettingsKey), true))
        reg.WriteInteger(QString::fromLatin1(ValueName), int(start));
}

void ApplyEmulatorStart(EmulatedRegister &reg, EmulatorStart start)
{
    if (start != EmulatorStart::RegisteredWithDocuments)
        return;
    // Registration comes before the shift and the receipts so that its report can be the first
    // document.
    Register(reg);
    KelvoState state;
    state.Password = reg.AdminPassword();
    reg.execute(KelvoOp::OpenSession, state);
    reg.WithFiscalStorage([](EmulatedFiscalStorage &fs) {
        // Sales and a return, each with its operator ticket but the last.
        fs.AddReceipt(1, 10000);
        fs.AddReceipt(1, 25050);
        fs.AddReceipt(2, 5000);
        // The link is down for one receipt only, which therefore stays without a ticket, and is
        // restored for documents made later.
        fs.SetOperatorLink(false);
        fs.AddReceipt(1, 12345);
        fs.SetOperatorLink(true);
    });
    // Must match the number of receipts added while the link was down, here one.
    reg.SetMessageCount(1);
}

QString EmulatorStartText(EmulatorStart start)
{
    // Any value but RegisteredWithDocuments gets the text of a new register.
    return start == EmulatorStart::RegisteredWithDocuments ? QStringLiteral("Зарегистрирована, с документами")
                                                           : QStringLiteral("Новая");
}
