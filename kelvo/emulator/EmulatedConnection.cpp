/*
 * Answers the driver's commands about the register's link and its IBM printer status from values
 * held in memory. RunConnection gets an operation and the driver's state, fills the state and
 * returns a result code, or nullopt for an operation that it does not handle. Exchange parameters
 * are kept per interface number, so a set is seen by a later get for the same interface. The IBM
 * status is stored by SetIBMStatus under the lock and copied out by the two status operations.
 */
#include <QRegularExpression>

#include "kelvo/emulator/EmulatedRegister.h"

namespace {

enum : int {
    E_PARAM = 51,
    E_MODE = 115,
};

// The interfaces the register has: RS-232, Bluetooth, USB, WiFi, TCP socket.
bool KnownInterface(int number)
{
    return (number >= 0 && number <= 3) || number == 128;
}

// A host name or a dotted address; nothing is sent anywhere.
bool ValidHostName(const QString &name)
{
    // A label has 1 to 63 characters and starts and ends with a letter or digit: "a-b.c" passes,
    // while "-a", "a..b" and an empty name do not.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && host.match(name).hasMatch();
}

} // namespace

std::optional<int> EmulatedRegister::RunConnection(KelvoOp op, KelvoState &state)
{
    switch (op) {
    case KelvoOp::GetExchangeParam: {
        if (!KnownInterface(state.PortNumber))
            return E_PARAM;
        // value() gives a default ExchangeParams for a known interface without an entry, and adds
        // none.
        const ExchangeParams p = FExchangeParams.value(state.PortNumber);
        state.BaudRate = p.baudRate;
        state.Timeout = p.timeout;
        state.TCPPort = p.tcpPort;
        return 0;
    }
    case KelvoOp::SetExchangeParam:
        // The rate is a code from 0 to 9, so 9600 is refused. The check precedes the store, and a
        // refused call leaves the old parameters.
        if (!KnownInterface(state.PortNumber) || state.BaudRate < 0 || state.BaudRate > 9 || state.Timeout < 0)
            return E_PARAM;
        FExchangeParams[state.PortNumber] = ExchangeParams{state.BaudRate, state.Timeout, state.TCPPort};
        return 0;
    case KelvoOp::WaitConnection:
        return 0; // reached at once: the register is on the bench
    case KelvoOp::WaitForCheckClose:
        // Nothing closes the receipt while the wait runs, so it would end at
        // ConnectionTimeout; the emulator answers at once.
        return FReceipt ? E_MODE : 0;
    case KelvoOp::Ping:
        if (!ValidHostName(state.URL.trimmed()))
            return E_PARAM;
        state.PingResult = 0;
        state.PingTime = 1;
        return 0;
    case KelvoOp::GetIBMStatus:
        IBMStatus(state, true);
        return 0;
    case KelvoOp::GetShortIBMStatus:
        IBMStatus(state, false);
        return 0;
    default:
        return std::nullopt;
    }
}

void EmulatedRegister::SetIBMStatus(const IBMPrinterStatus &status)
{
    std::lock_guard<std::mutex> lock(FLock);
    FIBMStatus = status;
}

void EmulatedRegister::IBMStatus(KelvoState &state, bool full)
{
    const IBMPrinterStatus &s = FIBMStatus;
    int *bytes[] = {&state.IBMStatusByte1, &state.IBMStatusByte2, &state.IBMStatusByte3, &state.IBMStatusByte4,
                    &state.IBMStatusByte5, &state.IBMStatusByte6, &state.IBMStatusByte7, &state.IBMStatusByte8};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = s.bytes[size_t(i)];
    // The short form stops here; the clock, session and receipt fields keep what the caller had.
    if (!full) {
        state.IBMFlags = s.shortFlags;
        return;
    }
    state.IBMFlags = s.flags;
    ServiceStatus(state); // the clock into Date and Time
    state.SessionNumber = s.sessionNumber;
    state.IBMDocumentNumber = s.documentNumber;
    state.IBMLastSaleReceiptNumber = s.lastReceipts[0];
    state.IBMLastBuyReceiptNumber = s.lastReceipts[1];
    state.IBMLastReturnSaleReceiptNumber = s.lastReceipts[2];
    state.IBMLastReturnBuyReceiptNumber = s.lastReceipts[3];
    state.IBMSessionDay = s.sessionStart[0];
    state.IBMSessionMonth = s.sessionStart[1];
    state.IBMSessionYear = s.sessionStart[2];
    state.IBMSessionHour = s.sessionStart[3];
    state.IBMSessionMin = s.sessionStart[4];
    state.IBMSessionSec = s.sessionStart[5];
    // Times 100 takes kopecks to the raw four-decimal unit: 12345 becomes 1234500, or 123.45.
    state.Summ1 = Currency::FromRaw(FCash * 100);
}
