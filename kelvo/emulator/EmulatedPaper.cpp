// The paper switch and the plain receipt cancel.

#include "kelvo/emulator/EmulatedRegister.h"

namespace {

enum : int {
    E_MODE = 115, // no receipt open
};

// The operations refused without paper. Others that print, such as PrintCliche, are not held back
// by this switch.
bool UsesPaper(KelvoOp op)
{
    switch (op) {
    case KelvoOp::PrintString:
    case KelvoOp::PrintStringWithWrap:
    case KelvoOp::PrintStringWithFont:
    case KelvoOp::PrintWideString:
    case KelvoOp::FeedDocument:
    case KelvoOp::CutCheck:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<int> EmulatedRegister::RunPaper(KelvoOp op, KelvoState &state)
{
    if (FPaperOut && UsesPaper(op)) {
        state.ResultCodeDescription = QStringLiteral("Нет чековой ленты");
        return E_NOPAPER;
    }
    // Cancelling is not among the paper operations, so an open receipt can be cancelled with the
    // paper out.
    if (op == KelvoOp::CancelCheck) {
        if (!FReceipt)
            return E_MODE;
        // The mode is kept in the receipt, so it has to be copied back before reset() destroys it.
        FMode = FReceipt->shiftMode;
        FReceipt.reset();
        return 0;
    }
    return std::nullopt;
}

void EmulatedRegister::SetPaperOut(bool out)
{
    std::lock_guard<std::mutex> lock(FLock);
    FPaperOut = out;
}

bool EmulatedRegister::PaperOut() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FPaperOut;
}
