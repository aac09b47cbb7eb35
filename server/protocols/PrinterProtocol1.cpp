/*
 * Carries one command and its answer over a serial line with single-byte handshakes. Send first
 * repeats ENQ until the device replies NAK, which here means ready for a command; ACK means an
 * older answer is waiting, and it is read and dropped. Then the frame goes out and ReadAnswerData
 * checks the reply. If that fails, the ENQ loop can run again to fetch the answer without
 * repeating the command. The member buffers have no lock, so one object serves one Send at a time.
 */
#include "server/protocols/PrinterProtocol1.h"

#include "platform/Exceptions.h"
#include "server/protocols/ProtocolUtils.h"
#include "shared/DriverError.h"

namespace {
// A babbling line must not keep ReadBadAnswer reading for ever.
constexpr int MaxDroppedBytes = 4096;
constexpr int AckAttempts = 3;
} // namespace

TPrinterProtocol::TPrinterProtocol(const ISerialPortPtr &port, TConnectionParams *params) : FPort(port), FParams(params)
{
}

uint8_t TPrinterProtocol::GetCheckByte(uint8_t len, const QByteArray &data)
{
    // Starting from the length, one data byte 0x11 gives 0x01 ^ 0x11 = 0x10, so its whole frame is
    // 02 01 11 10.
    uint8_t result = len;
    for (char c : data)
        result ^= uint8_t(c);
    return result;
}

QByteArray TPrinterProtocol::Encode(const QByteArray &data)
{
    const uint8_t len = uint8_t(data.size() & 0xFF);
    QByteArray frame;
    frame.reserve(data.size() + 3);
    frame.append(char(STX));
    frame.append(char(len));
    frame.append(data);
    frame.append(char(GetCheckByte(len, data)));
    return frame;
}

void TPrinterProtocol::RaiseNoConnection()
{
    RaiseDriverError(E_NOHARDWARE, SNoHardware());
}

void TPrinterProtocol::SetCmdTimeout(uint32_t value)
{
    FLogger.Debug(QStringLiteral("SetCmdTimeout: ") + QString::number(value));
    FPort->SetCmdTimeout(value);
}

void TPrinterProtocol::Send(TCommandRec &command)
{
    // A failed exchange never leaves an older answer in the record.
    command.Answer.clear();
    const ProtocolUtils::TDrainOnExit drain(*FPort);
    ProtocolUtils::CheckCommandLength(command.Command, MaxDataLength);
    FAnswer.clear();
    FTxData.clear();
    FRxData.clear();
    FHidePassword = ProtocolUtils::HoldsPassword(command.Command);

    FPort->Purge();
    SetCmdTimeout(uint32_t(FParams->Timeout));
    SendENQ(true);
    SendFrame(Encode(command.Command));
    SetCmdTimeout(uint32_t(command.Timeout));
    bool badCheck = false;
    // An answer whose check byte failed was refused with NAK: fetch it again.
    if (!ReadAnswerData(badCheck) || badCheck) {
        if (FParams->MaxAnsCount > 1) {
            FLogger.Debug(QStringLiteral("No Answer. repeat"));
            // Returns only after ReadAnswerData has put a valid answer in FAnswer and raises
            // otherwise, so the copies below never take a failed read.
            SendENQ(false);
        } else {
            FLogger.Debug(QStringLiteral("No Answer. MaxAnsCount = 1"));
            RaiseNoConnection();
        }
    }
    command.Answer = FAnswer;
    command.TxData = FTxData;
    command.RxData = FRxData;
}

// Both modes share the loop but leave it on opposite replies: NAK before a command, ACK with a
// valid answer after one. NAK after a command raises at once, as there is no answer to fetch. The
// limits are tested with >, so a MaxENQCount of 3 lets three silent or ENQ rounds pass and raises
// on the fourth.
void TPrinterProtocol::SendENQ(bool beforeCommand)
{
    int enqCount = 0;
    int ansCount = 0;
    for (;;) {
        WriteData(QByteArray(1, char(ENQ)));
        uint8_t c = 0;
        if (ReadAckChar(c)) {
            switch (c) {
            case ACK: {
                FLogger.Debug(QStringLiteral("_ Got ACK. ReadAnswerData (%1/%2)").arg(ansCount).arg(4));
                bool badCheck = false;
                const bool ok = ReadAnswerData(badCheck) && !badCheck;
                if (ok && !beforeCommand)
                    return;
                if (!ok)
                    FLogger.Debug(QStringLiteral("No answer. Repeat answer reading"));
                // Good reads count too, so a device that keeps offering old answers before a
                // command cannot hold the loop for ever.
                ++ansCount;
                break;
            }
            case NAK:
                if (beforeCommand)
                    return;
                RaiseNoConnection();
            default: // ENQ
                ++enqCount;
                ReadBadAnswer();
                break;
            }
        } else {
            FLogger.Debug(QStringLiteral("Reconnect"));
            try {
                FPort->Close();
                FPort->Open();
                SetCmdTimeout(uint32_t(FParams->Timeout));
            } catch (const Exception &e) {
                FLogger.Error(QStringLiteral("Reconnect: Port opening error: ") + e.Message());
            }
            ++enqCount;
            FLogger.Debug(QStringLiteral("EnqCount = ") + QString::number(enqCount));
            FLogger.Debug(QStringLiteral("MaxEnqCount = ") + QString::number(FParams->MaxENQCount));
        }
        if (enqCount > FParams->MaxENQCount || ansCount > FParams->MaxAnsCount)
            RaiseNoConnection();
        FLogger.Debug(QStringLiteral("Repeat ENQ"));
    }
}

void TPrinterProtocol::SendFrame(const QByteArray &frame)
{
    // Counts writes, the first included: a CommandRetryCount of 3 allows three writes, and the
    // third NAK raises.
    int tries = 1;
    FTxData = frame;
    // Drops the bytes of an old answer read during the ENQ phase, so RxData starts with this
    // command's reply.
    FRxData.clear();
    for (;;) {
        FPort->Purge();
        WriteData(frame);
        uint8_t c = 0;
        bool got = false;
        // Silence leads to more waiting, not to a second copy of the frame; only a NAK makes the
        // outer loop resend.
        for (int i = 0; i < FParams->MaxAnsCount; ++i) {
            if (ReadAckChar(c)) {
                got = true;
                break;
            }
            FLogger.Debug(QStringLiteral("Repeat reading ACK"));
        }
        if (!got)
            RaiseNoConnection();
        if (c == ACK)
            return;
        if (c == ENQ)
            RaiseNoConnection();
        ++tries; // NAK
        if (tries > FParams->CommandRetryCount)
            RaiseNoConnection();
    }
}

bool TPrinterProtocol::ReadTraced(uint8_t &c)
{
    const bool got = FPort->ReadChar(c);
    FLogger.WriteRxData(got ? QByteArray(1, char(c)) : QByteArray());
    return got;
}

bool TPrinterProtocol::ReadAckChar(uint8_t &c)
{
    for (int attempt = 0; attempt < AckAttempts; ++attempt) {
        if (!ReadTraced(c))
            return false;
        if (c == 0xFF && !ReadTraced(c))
            return false;
        if (c == ACK || c == NAK || c == ENQ)
            return true;
    }
    return false;
}

// Returns true for a whole frame even when its check byte is wrong, so callers must test badCheck
// as well. False covers a timeout, a first byte other than STX and a raised Exception.
bool TPrinterProtocol::ReadAnswerData(bool &badCheck)
{
    FAnswer.clear();
    badCheck = false;
    try {
        uint8_t b = 0;
        if (!ReadTraced(b))
            return false;
        FRxData.append(char(b));
        if (b != STX)
            return false;
        uint8_t len = 0;
        if (!ReadTraced(len))
            return false;
        FRxData.append(char(len));
        SetCmdTimeout(uint32_t(FParams->Timeout));
        const QByteArray body = FPort->ReadEx(uint32_t(len) + 1, FParams->Timeout);
        FLogger.WriteRxData(body);
        FRxData.append(body);
        const QByteArray data = body.left(len);
        if (GetCheckByte(len, data) == uint8_t(body.back())) {
            FAnswer = data;
            WriteData(QByteArray(1, char(ACK)));
        } else {
            WriteData(QByteArray(1, char(NAK)));
            badCheck = true;
        }
        return true;
    } catch (const Exception &e) {
        FLogger.Error(QStringLiteral("ReadAnswerData: ") + e.Message());
        return false;
    }
}

void TPrinterProtocol::ReadBadAnswer()
{
    FLogger.Debug(QStringLiteral("ReadBadAnswer"));
    try {
        // Silence of 100 ms ends the unwanted bytes; both ways out restore the ordinary timeout so
        // later reads do not inherit this short one.
        SetCmdTimeout(100);
        uint8_t c = 0;
        for (int i = 0; i < MaxDroppedBytes && ReadTraced(c); ++i) {
        }
    } catch (...) {
        SetCmdTimeout(uint32_t(FParams->Timeout));
        throw;
    }
    SetCmdTimeout(uint32_t(FParams->Timeout));
}

void TPrinterProtocol::WriteData(const QByteArray &data)
{
    // Position 2 is the first command byte, after STX and length, so frames of commands starting
    // FE E9 are logged without their parameters. Other password frames show positions 0 to 2 and
    // are masked from 3.
    if (data.size() > 3 && uint8_t(data[2]) == 0xFE && uint8_t(data[3]) == 0xE9)
        FLogger.WriteTxData(data.left(4));
    else
        FLogger.WriteTxData(data, FHidePassword && data.size() > 1 ? 3 : -1);
    FPort->Write(data);
}
