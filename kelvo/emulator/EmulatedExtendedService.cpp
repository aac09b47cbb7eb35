// The service table's password, the FE commands of newer firmware, the long-data
// echo, the encryption test and the firmware update with its status.

#include <QFileInfo>

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_PARAM = 51,
    E_COMMAND = 55,
    E_PASSWORD = 79,
};

constexpr int ServiceTableNumber = 10;

// Status values of the firmware update.
enum : int { fuIdle = 0, fuRunning = 1, fuCancelled = 3 };

// A successful raw answer: the command byte, a zero result byte, then the data. The refusals in
// ExtendedServiceAnswer have the same layout, with the error code as the second byte.
QByteArray Ok(uint8_t command, const QByteArray &data = {})
{
    return QByteArray(1, char(command)) + char(0) + data;
}

} // namespace

// Only a write to the service table counts; a read of the same table gives false.
bool EmulatedRegister::IsServiceWrite(KelvoOp op, const KelvoState &state) const
{
    return op == KelvoOp::WriteTable && state.TableNumber == ServiceTableNumber;
}

int EmulatedRegister::CheckServicePassword(const KelvoState &state) const
{
    return state.Password == FServicePassword ? 0 : E_PASSWORD;
}

// Returns nullopt for an operation that is not handled here, which a caller can tell from the
// result code 0.
std::optional<int> EmulatedRegister::RunExtendedService(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::SendLongData:
        return 0; // the register answers what it was sent: LongData stays
    case KelvoOp::Encrypt:
        FEncrypted.append(state.EncryptData);
        return 0;
    case KelvoOp::UpdateFirmware: return StartFirmwareUpdate(state);
    // Raises a flag only: the status turns to cancelled at the next status read, in propertyRead.
    // With no update running this does nothing and still succeeds.
    case KelvoOp::CancelFirmwareUpdate:
        if (FFirmware.running)
            FFirmware.cancelled = true;
        return 0;
    default: return std::nullopt;
    }
}

// Checks the method and the file before FFirmware is touched, so a refused start leaves an earlier
// update and its status as they were. The file must exist and not be empty; its contents are not
// read.
int EmulatedRegister::StartFirmwareUpdate(KelvoState &state)
{
    if (state.UpdateFirmwareMethod != 0 && state.UpdateFirmwareMethod != 1)
        return E_PARAM;
    const QFileInfo info(state.FileName);
    if (state.FileName.isEmpty() || !info.isFile()) {
        state.ResultCodeDescription = QStringLiteral("Файл прошивки не найден: ") + state.FileName;
        return KELVO_E_FILE;
    }
    if (info.size() == 0) {
        state.ResultCodeDescription = QStringLiteral("Файл прошивки пуст: ") + state.FileName;
        return KELVO_E_FILEFORMAT;
    }
    // The number of running reads is copied here, so a later SetFirmwareUpdateSteps does not
    // change it for this update. The final status and message are looked up only when the update
    // ends, so those can still change.
    FFirmware = FirmwareUpdate{state.UpdateFirmwareMethod, state.FileName, true, false, FFirmwareReads,
                               fuRunning, QStringLiteral("Идет обновление прошивки")};
    state.UpdateFirmwareStatus = FFirmware.status;
    state.UpdateFirmwareStatusMessage = FFirmware.message;
    return 0;
}

// Reading the status property is what moves the update on; there is no timer. With two running
// reads set, the first two reads report running and the third reports the final status. A
// cancellation is tested first and wins at the next read, however many reads are left.
void EmulatedRegister::propertyRead(KelvoProp prop, KelvoState &state)
{
    if (prop != KelvoProp::UpdateFirmwareStatus)
        return;
    std::lock_guard<std::mutex> lock(FLock);
    if (FFirmware.running) {
        if (FFirmware.cancelled) {
            FFirmware.running = false;
            FFirmware.status = fuCancelled;
            FFirmware.message = QStringLiteral("Обновление прошивки прервано");
        } else if (FFirmware.readsLeft > 0) {
            --FFirmware.readsLeft;
        } else {
            FFirmware.running = false;
            FFirmware.status = FFirmwareFinal;
            FFirmware.message = FFirmwareFinalMessage;
        }
    }
    state.UpdateFirmwareStatus = FFirmware.status;
    state.UpdateFirmwareStatusMessage = FFirmware.message;
}

// Handles commands of exactly six bytes: FE, a subcommand and four argument bytes. nullopt means
// the command is not one of these; otherwise code and the second byte of the answer carry the same
// result.
std::optional<QByteArray> EmulatedRegister::ExtendedServiceAnswer(const QByteArray &command, int &code)
{
    if (command.size() != 6 || uint8_t(command[0]) != 0xFE)
        return std::nullopt;
    const uint8_t cmd = uint8_t(command[0]);
    const QByteArray args = command.mid(2);
    code = 0;
    switch (uint8_t(command[1])) {
    case 0xED: // to the boot loader's DFU mode
        if (args != QByteArray(4, '\0'))
            break;
        FDFUMode = true;
        return Ok(cmd);
    case 0xE2: // set the last document's date
        FLastDocumentDate = args;
        return Ok(cmd);
    case 0x0E: // 100 Mbit network on or off
        // The first argument must be 1, the second is the switch (0 or 1), and the last two must
        // be zero.
        if (uint8_t(args[0]) != 1 || uint8_t(args[1]) > 1 || args.mid(2) != QByteArray(2, '\0'))
            break;
        F100Mbit = args[1] == 1;
        return Ok(cmd);
    case 0xEB: // the modernisation board's firmware version
        // Wrong arguments give the same unknown-command answer as a register with no board version
        // set, not E_PARAM as in the other cases.
        if (args != QByteArray(4, '\0') || FBoardFirmware.isEmpty()) {
            code = E_COMMAND;
            return QByteArray(1, char(cmd)) + char(E_COMMAND);
        }
        return Ok(cmd, TextToAnsi(FBoardFirmware));
    case 0x0F: // whether the fiscal storage supports the update service
        if (uint8_t(args[0]) != 2 || args.mid(1) != QByteArray(3, '\0'))
            break;
        return Ok(cmd, FOSUSupport);
    default:
        return std::nullopt;
    }
    // Reached only through the breaks above, when the arguments of a known subcommand are wrong.
    code = E_PARAM;
    return QByteArray(1, char(cmd)) + char(E_PARAM);
}

int EmulatedRegister::ServicePassword() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FServicePassword;
}

void EmulatedRegister::SetBoardFirmwareVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBoardFirmware = version;
}

void EmulatedRegister::SetOSUSupportAnswer(const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(FLock);
    FOSUSupport = data;
}

bool EmulatedRegister::DFUMode() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FDFUMode;
}

bool EmulatedRegister::Fast100Mbit() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return F100Mbit;
}

QByteArray EmulatedRegister::LastDocumentDateBytes() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FLastDocumentDate;
}

QStringList EmulatedRegister::EncryptedData() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FEncrypted;
}

// Sets how the next started update runs: the number of status reads that still say running, then
// the status and message that end it.
void EmulatedRegister::SetFirmwareUpdateSteps(int runningReads, int finalStatus, const QString &message)
{
    std::lock_guard<std::mutex> lock(FLock);
    FFirmwareReads = runningReads;
    FFirmwareFinal = finalStatus;
    FFirmwareFinalMessage = message;
}

QString EmulatedRegister::FirmwareFile() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFirmware.file;
}

int EmulatedRegister::FirmwareMethod() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FFirmware.method;
}
