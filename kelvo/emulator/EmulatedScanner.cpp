// The marking-code scanner of the Sorvel line: found on its COM number, its
// identity, its key, the key-agreement data for the register's QR code, the
// status of the last marking-code check and the result sent back to it.

#include "kelvo/Device.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

constexpr int E_PARAM = 51;
constexpr int BlockBytes = 64; // one 2D barcode block

} // namespace

EmulatedScanner EmulatedRegister::Scanner() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FScanner;
}

void EmulatedRegister::SetScanner(const EmulatedScanner &scanner)
{
    std::lock_guard<std::mutex> lock(FLock);
    FScanner = scanner;
}

bool EmulatedRegister::ScannerAnswers(const KelvoState &state) const
{
    return FScanner.comNumber > 0 && FScanner.linkUp && state.MCScannerComNumber == FScanner.comNumber;
}

void EmulatedRegister::ScannerInfo(KelvoState &state) const
{
    state.MCScannerDeviceName = FScanner.name;
    state.MCScannerDeviceType = FScanner.type;
    state.MCScannerFirmwareVersion = FScanner.firmware;
    state.MCScannerHardwareVersion = FScanner.hardware;
}

std::optional<int> EmulatedRegister::RunScanner(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::MCScannerSearchDevice:
        // The search tries every port; the one that answers is left set.
        if (FScanner.comNumber < 1 || !FScanner.linkUp)
            return KELVO_E_NOLINK;
        state.MCScannerComNumber = FScanner.comNumber;
        ScannerInfo(state);
        return 0;
    case KelvoOp::MCScannerReadDeviceStatus:
        if (!ScannerAnswers(state))
            return KELVO_E_NOLINK;
        ScannerInfo(state);
        return 0;
    case KelvoOp::MCScannerReadKey:
        if (!ScannerAnswers(state))
            return KELVO_E_NOLINK;
        state.MCScannerKeyHex = QString::fromLatin1(FScanner.key.toHex().toUpper());
        return 0;
    case KelvoOp::MCScannerKeyAgreement: {
        // The QR code carries the register's serial and the key; the data
        // go into the 2D barcode blocks from block 0.
        const QByteArray key = QByteArray::fromHex(state.MCScannerKeyHex.toLatin1());
        if (key.size() != 16)
            return E_PARAM;
        const QByteArray data = "KA;" + FSerial.toLatin1() + ';' + key.toHex().toUpper();
        F2DBlocks.clear();
        for (int b = 0; b * BlockBytes < data.size(); ++b)
            F2DBlocks[b] = data.mid(b * BlockBytes, BlockBytes);
        state.BarcodeDataLength = int(data.size());
        return 0;
    }
    case KelvoOp::MCScannerGetLastMCStatus:
        state.MCScannerStatusHex = FScanner.lastStatusHex;
        return 0;
    case KelvoOp::MCScannerSendMCStatus:
        if (!ScannerAnswers(state))
            return KELVO_E_NOLINK;
        FScanner.sent.append(FScanner.lastStatusHex);
        return 0;
    default: return std::nullopt;
    }
}
