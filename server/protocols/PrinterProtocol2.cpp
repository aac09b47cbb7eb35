/*
 * Exchanges commands and answers as numbered, byte-stuffed frames. Send obtains a common frame
 * number through SyncFrameNumber when needed, writes the encoded command and lets ReadFrame undo
 * the stuffing and check the CRC. An answer with the command's number ends the exchange and
 * advances the number. A failed read repeats the command with the number unchanged, while a
 * foreign number forces a new synchronisation before the command goes out again. The number and
 * its synchronised flag carry over from one Send to the next.
 */
#include "server/protocols/PrinterProtocol2.h"

#include "shared/Crc16.h"

#include "platform/Exceptions.h"
#include "server/protocols/ProtocolUtils.h"
#include "shared/DriverError.h"

namespace {
// Bytes dropped while waiting for a frame start before the answer counts as missing.
constexpr int MaxJunkBytes = 4096;

// Unstuffs a raw block; a trailing 0x9F is left for the caller (unfinished).
QByteArray UnstuffData(const QByteArray &raw, bool &unfinished)
{
    QByteArray out;
    out.reserve(raw.size());
    unfinished = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const uint8_t b = uint8_t(raw[i]);
        if (b != TPrinterProtocol2::Escape) {
            out.append(char(b));
            continue;
        }
        // The block may end between the two bytes of an escape pair; the second one is then still
        // to be read from the line.
        if (i + 1 == raw.size()) {
            unfinished = true;
            break;
        }
        const uint8_t n = uint8_t(raw[++i]);
        if (n == 0x81)
            out.append(char(0x8F));
        else if (n == 0x83)
            out.append(char(0x9F));
        else
            throw Exception(SInvalidPacket());
    }
    return out;
}
} // namespace

TPrinterProtocol2::TPrinterProtocol2(const ISerialPortPtr &port, TConnectionParams *params)
    : FPort(port), FParams(params)
{
}

uint16_t TPrinterProtocol2::GetCrc(const QByteArray &data)
{
    return CRCCITT16(data, 0x1021, 0xFFFF);
}

QByteArray TPrinterProtocol2::Stuff(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size() + body.size() / 8 + 2);
    for (char c : body) {
        const uint8_t b = uint8_t(c);
        if (b == FrameStart) {
            out.append(char(Escape));
            out.append(char(0x81));
        } else if (b == Escape) {
            out.append(char(Escape));
            out.append(char(0x83));
        } else {
            out.append(c);
        }
    }
    return out;
}

// Empty data forms the request for the device's frame number: LEN is 0 and no number follows.
// Otherwise LEN counts the two number bytes as well, so one data byte gives LEN 3. The CRC is
// taken before stuffing and is then stuffed too, which keeps 0x8F unique to the start of a frame.
QByteArray TPrinterProtocol2::Encode(const QByteArray &data)
{
    QByteArray body;
    if (data.isEmpty()) {
        body = ProtocolUtils::Word(0);
    } else {
        body = ProtocolUtils::Word(uint16_t((data.size() + 2) & 0xFFFF));
        body += ProtocolUtils::Word(FFrameNumber);
        body += data;
    }
    body += ProtocolUtils::Word(GetCrc(body));
    return QByteArray(1, char(FrameStart)) + Stuff(body);
}

void TPrinterProtocol2::RaiseNoConnection()
{
    RaiseDriverError(E_NOHARDWARE, SNoHardware());
}

void TPrinterProtocol2::Send(TCommandRec &command)
{
    command.Answer.clear();
    const ProtocolUtils::TDrainOnExit drain(*FPort);
    ProtocolUtils::CheckCommandLength(command.Command, MaxDataLength);
    const bool hide = ProtocolUtils::HoldsPassword(command.Command);
    int readFailures = 0;
    int mismatches = 0;
    try {
        for (;;) {
            FPort->Purge();
            FTxData.clear();
            FRxData.clear();
            FPort->SetCmdTimeout(uint32_t(FParams->Timeout));
            // Must run before Encode, which puts FFrameNumber into the frame. The bytes of a
            // synchronising answer stay in FRxData, so RxData then holds both answers.
            SyncFrameNumber();

            const QByteArray frame = Encode(command.Command);
            FTxData = frame;
            // Mask everything after the command code: the password bytes
            // and the check sum that would give them away.
            qsizetype maskFrom = -1;
            // Adds the start byte, the stuffed LEN and number, and the code. Five command bytes
            // with number 5 give 1 + 4 + 1 = 6; number 0x8F grows by one byte when stuffed and
            // gives 7.
            if (hide)
                maskFrom = 1
                    + Stuff(ProtocolUtils::Word(uint16_t(command.Command.size() + 2)) + ProtocolUtils::Word(FFrameNumber)).size()
                    + 1;
            FLogger.WriteTxData(frame, maskFrom);
            FPort->Write(frame);
            command.TxData = FTxData;

            uint16_t n = 0;
            try {
                FPort->SetCmdTimeout(uint32_t(command.Timeout));
                n = ReadFrame();
                command.Answer = FAnswer;
                command.RxData = FRxData;
            } catch (const std::exception &e) {
                FLogger.Error(QStringLiteral("ReadFrame"), e);
                command.Answer.clear();
                // The next pass sends the same number again. A MaxAnsCount of 3 repeats after two
                // failures and raises on the third.
                if (++readFailures >= FParams->MaxAnsCount) {
                    // The device may have executed the command: the next one
                    // must not reuse its number, or it gets this one's answer.
                    FSynchronized = false;
                    RaiseNoConnection();
                }
                continue;
            }
            if (n == FFrameNumber) {
                IncFrameNumber();
                return;
            }
            FLogger.Error(QStringLiteral("Frame number mismatch: %1 <> %2").arg(n).arg(FFrameNumber));
            FSynchronized = false;
            if (++mismatches >= FParams->MaxCmdCount)
                RaiseNoConnection();
        }
    } catch (...) {
        // An answer with a foreign number may already have been copied into the record.
        command.Answer.clear();
        throw;
    }
}

// Learns the device's number n from an empty request and continues with n + 1. A failure here ends
// Send at once, because the call stands outside the block that counts read failures.
void TPrinterProtocol2::SyncFrameNumber()
{
    if (FSynchronized)
        return;
    SendFrame(QByteArray());
    uint16_t n = 0;
    try {
        n = ReadFrame();
    } catch (const EDriverError &) {
        throw;
    } catch (const std::exception &e) {
        // A bad escape pair in the answer is a failed answer like any other.
        FLogger.Error(QStringLiteral("SyncFrameNumber"), e);
        RaiseNoConnection();
    }
    FFrameNumber = n;
    FSynchronized = true;
    IncFrameNumber();
}

void TPrinterProtocol2::SendFrame(const QByteArray &data)
{
    const QByteArray frame = Encode(data);
    FTxData = frame;
    FLogger.WriteTxData(frame);
    FPort->Write(frame);
}

bool TPrinterProtocol2::ReadByte(uint8_t &b)
{
    if (!FPort->ReadChar(b))
        return false;
    FRxData.append(char(b));
    FLogger.WriteRxData(QByteArray(1, char(b)));
    return true;
}

bool TPrinterProtocol2::ReadStuffedByte(uint8_t &b)
{
    if (!ReadByte(b))
        return false;
    if (b != Escape)
        return true;
    return ReadEscapedByte(b);
}

// Expects the 0x9F to be consumed already; false covers an unknown second byte as well as a
// timeout.
bool TPrinterProtocol2::ReadEscapedByte(uint8_t &b)
{
    uint8_t n = 0;
    if (!ReadByte(n))
        return false;
    if (n == 0x81)
        b = FrameStart;
    else if (n == 0x83)
        b = Escape;
    else
        return false;
    return true;
}

bool TPrinterProtocol2::ReadWord(uint16_t &w)
{
    uint8_t lo = 0, hi = 0;
    if (!ReadStuffedByte(lo) || !ReadStuffedByte(hi))
        return false;
    w = uint16_t(lo | (hi << 8));
    return true;
}

uint16_t TPrinterProtocol2::ReadFrame()
{
    FAnswer.clear();
    uint8_t b = 0;
    for (int dropped = 0;; ++dropped) {
        if (dropped > MaxJunkBytes || !ReadStuffedByte(b))
            RaiseNoConnection();
        if (b == FrameStart)
            break;
    }
    uint16_t len = 0, number = 0;
    if (!ReadWord(len) || !ReadWord(number) || len < 2)
        RaiseNoConnection();
    const qsizetype count = qsizetype(len) - 2;
    QByteArray raw;
    if (count > 0) {
        // Stuffed data is never shorter than count, so this block read cannot reach into the CRC.
        // Data 8F 11 22 has count 3 and arrives as 9F 81 11 22: the block takes 9F 81 11, which
        // unstuffs to two bytes, and the loop below fetches 22.
        raw = FPort->Read(uint32_t(count));
        FRxData.append(raw);
        FLogger.WriteRxData(raw);
    }
    bool unfinished = false;
    QByteArray data = UnstuffData(raw, unfinished);
    if (unfinished) {
        if (!ReadEscapedByte(b))
            RaiseNoConnection();
        data.append(char(b));
    }
    while (data.size() < count) {
        if (!ReadStuffedByte(b))
            RaiseNoConnection();
        data.append(char(b));
    }
    FAnswer = data;
    uint16_t crc = 0;
    if (!ReadWord(crc))
        RaiseNoConnection();
    // LEN, number and data enter the CRC unstuffed, just as Encode computes it.
    const uint16_t expected = GetCrc(ProtocolUtils::Word(len) + ProtocolUtils::Word(number) + data);
    if (crc != expected) {
        FLogger.Error(QStringLiteral("CRC mismatch"));
        RaiseNoConnection();
    }
    return number;
}

void TPrinterProtocol2::IncFrameNumber()
{
    // 0 follows 65535 and is an ordinary number here.
    FFrameNumber = FFrameNumber == 65535 ? 0 : uint16_t(FFrameNumber + 1);
}
