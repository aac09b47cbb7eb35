// The register's service commands: decimal point, service-centre password,
// clearing and resets, the cash drawer, reboot, the receipt presenter and
// the account token.

#include <QRandomGenerator>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

enum : int {
    E_COMMAND = 55,
    E_PARAM = 51,
    E_PASSWORD = 79,
    E_MODE = 115,
};

enum : int {
    MODE_SHIFT_CLOSED = 4,
};

// Bits of the status flags (see RegisterStatus).
enum : int {
    FLAG_POINT_POSITION = 4,
    FLAG_DRAWER_OPEN = 11,
    FLAG_PRESENTER_IN = 13,
    FLAG_PRESENTER_OUT = 14,
};

constexpr int DrawerCount = 2;
constexpr int MaxSCPassword = 99999999; // eight digits
constexpr int TokenBytes = 16;

void SetFlag(int &flags, int bit, bool value)
{
    if (value)
        flags |= 1 << bit;
    else
        flags &= ~(1 << bit);
}

} // namespace

std::optional<int> EmulatedRegister::RunMaintenance(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::SetPointPosition: return SetPointPosition(state);
    case KelvoOp::SetSCPassword: return SetSCPassword(state);
    case KelvoOp::ResetSummary: return ResetSummary();
    case KelvoOp::ResetSettings: return ResetSettings();
    case KelvoOp::InitEEPROM:
        // Only registers without a fiscal storage keep their data in EEPROM.
        if (FModelParams.value(71).toBool())
            return E_COMMAND;
        return ResetSettings();
    case KelvoOp::OpenDrawer: return OpenDrawer(state);
    case KelvoOp::RebootKKT:
        FLinkDown = true;
        FDatePending = false;
        return 0;
    case KelvoOp::OutputReceipt: return OutputReceipt(state);
    case KelvoOp::OpenScreen:
    case KelvoOp::CloseScreen:
        if (!FModelParams.value(18).toBool())
            return E_COMMAND;
        FScreenOpen = op == KelvoOp::OpenScreen;
        return 0;
    case KelvoOp::GenerateMonoToken: return GenerateToken(state);
    default: return std::nullopt;
    }
}

int EmulatedRegister::SetPointPosition(KelvoState &state)
{
    if (FMode != MODE_SHIFT_CLOSED)
        return E_MODE;
    SetFlag(FStatus.ecrFlags, FLAG_POINT_POSITION, state.PointPosition);
    return 0;
}

int EmulatedRegister::SetSCPassword(KelvoState &state)
{
    if (state.SCPassword != FSCPassword)
        return E_PASSWORD;
    if (state.NewSCPassword < 0 || state.NewSCPassword > MaxSCPassword)
        return E_PARAM;
    FSCPassword = state.NewSCPassword;
    return 0;
}

// The general clearing: every cash and operation register back to zero.
int EmulatedRegister::ResetSummary()
{
    if (FMode != MODE_SHIFT_CLOSED)
        return E_MODE;
    for (auto &r : FCashRegisters)
        r.value = Currency();
    for (auto &r : FOperationRegisters)
        r.value = 0;
    return 0;
}

// The technological reset: the registers cleared and the settings tables as
// they left the factory; the fiscal-storage table (serial number,
// registration) stays.
int EmulatedRegister::ResetSettings()
{
    if (const int code = ResetSummary())
        return code;
    const EmulatedRegister factory;
    const int fsTable = FSTable();
    for (auto t = factory.FTables.begin(); t != factory.FTables.end(); ++t)
        if (t.key() != fsTable)
            FTables[t.key()] = t.value();
    return 0;
}

int EmulatedRegister::OpenDrawer(KelvoState &state)
{
    if (state.DrawerNumber < 0 || state.DrawerNumber >= DrawerCount)
        return E_PARAM;
    SetFlag(FStatus.ecrFlags, FLAG_DRAWER_OPEN, true);
    return 0;
}

// 0 puts the receipt out, 1 holds it in the presenter, 2 puts it out and
// holds its end.
int EmulatedRegister::OutputReceipt(KelvoState &state)
{
    if (!FModelParams.value(18).toBool())
        return E_COMMAND;
    const int type = state.ReceiptOutputType;
    if (type < 0 || type > 2)
        return E_PARAM;
    SetFlag(FStatus.ecrFlags, FLAG_PRESENTER_IN, type != 0);
    SetFlag(FStatus.ecrFlags, FLAG_PRESENTER_OUT, type != 1);
    return 0;
}

int EmulatedRegister::GenerateToken(KelvoState &state)
{
    QByteArray bytes(TokenBytes, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    FToken = QString::fromLatin1(bytes.toHex().toUpper());
    state.Token = FToken;
    return 0;
}

int EmulatedRegister::SCPassword() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSCPassword;
}

bool EmulatedRegister::LinkDown() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FLinkDown;
}

bool EmulatedRegister::ScreenOpen() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FScreenOpen;
}

QString EmulatedRegister::LastToken() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FToken;
}
