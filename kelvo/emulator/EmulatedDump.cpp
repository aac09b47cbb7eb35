// The dump exchange: a request for a device code tells the block count, each
// data request hands over the next block, an interrupt ends the exchange.

#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"

namespace {

enum : int {
    E_NODATA = 8, // no dump running, or its blocks are all handed over
    E_PARAM = 51, // no dump of that device code
};

} // namespace

std::optional<int> EmulatedRegister::RunDump(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::DampRequest: {
        FDumpRequests.append(state.DeviceCode);
        const auto dump = FDumps.constFind(state.DeviceCode);
        if (dump == FDumps.constEnd())
            return E_PARAM;
        FDumpBlocks = *dump;
        FDumpNext = 0;
        state.DataBlockNumber = int(FDumpBlocks.size());
        return 0;
    }
    case KelvoOp::GetData:
        if (FDumpNext < 0 || FDumpNext >= FDumpBlocks.size())
            return E_NODATA;
        // One character per byte, as the driver's text property carries it.
        state.DataBlock = AnsiToText(FDumpBlocks.at(FDumpNext));
        state.DataBlockNumber = ++FDumpNext;
        return 0;
    case KelvoOp::InterruptDataStream:
        FDumpBlocks.clear();
        FDumpNext = -1;
        return 0;
    default:
        return std::nullopt;
    }
}

void EmulatedRegister::SetDump(int deviceCode, const QList<QByteArray> &blocks)
{
    std::lock_guard<std::mutex> lock(FLock);
    FDumps[deviceCode] = blocks;
}

QList<int> EmulatedRegister::DumpRequests() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FDumpRequests;
}
