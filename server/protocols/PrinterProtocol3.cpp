/*
 * Sends each command once, in a numbered frame, after the device has confirmed the protocol. Send
 * asks for the confirmation through CheckVer, moves the frame number on, writes what Encode builds
 * and has ReadAnswer test header, number, length and CRC. Nothing is repeated here: a missing or
 * damaged answer raises. FHidePassword and FFrameNumber must be set before Encode, which reads
 * both.
 */
#include "server/protocols/PrinterProtocol3.h"

#include "shared/Crc16.h"

#include "platform/Exceptions.h"
#include "server/protocols/ProtocolUtils.h"
#include "shared/DriverError.h"

TPrinterProtocol3::TPrinterProtocol3(const ISerialPortPtr &port, TConnectionParams *params)
    : FPort(port), FParams(params)
{
}

uint16_t TPrinterProtocol3::GetCrc(const QByteArray &data)
{
    return CRCCITT16(data, 0x8005, 0xFFFF);
}

QByteArray TPrinterProtocol3::Encode(const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(data.size() + 7);
    frame.append(char(FrameStart));
    frame.append('\0');
    frame.append(char(FFrameNumber));
    frame += ProtocolUtils::Word(uint16_t(data.size() & 0xFFFF));
    frame += data;
    // mid(1) leaves out the 0x82 start byte; ReadAnswer checks the answer's CRC over the same
    // fields.
    frame += ProtocolUtils::Word(GetCrc(frame.mid(1)));

    // Masking starts right after the command code: position 1 in the bare data, position 6 in the
    // frame, behind five header bytes and the code.
    const qsizetype maskData = FHidePassword ? 1 : -1;
    const qsizetype maskFrame = FHidePassword ? 6 : -1;
    FLogger.WriteSeparator();
    FLogger.Info(QStringLiteral("Функция EncodeFrame"));
    FLogger.WriteData(QStringLiteral("AData: "), data, maskData);
    FLogger.WriteSeparator();
    FLogger.WriteData(QStringLiteral("Result: "), frame, maskFrame);
    FLogger.WriteSeparator();
    return frame;
}

void TPrinterProtocol3::SetCmdTimeout(uint32_t value)
{
    FLogger.Debug(QStringLiteral("SetCmdTimeout: ") + QString::number(value));
    FPort->SetCmdTimeout(value);
}

// Relies on the timeout the caller has set; silence and a byte other than 0x91 both give false.
bool TPrinterProtocol3::CheckVer()
{
    FLogger.WriteSeparator();
    FLogger.Info(QStringLiteral("Команда: PSEL, Выбор протокола"));
    FLogger.WriteSeparator();
    const QByteArray psel(1, char(PSEL));
    FLogger.WriteTxData(psel);
    FPort->Write(psel);
    uint8_t c = 0;
    if (!FPort->ReadChar(c)) {
        FLogger.Debug(QStringLiteral("No answer"));
        return false;
    }
    FLogger.WriteRxData(QByteArray(1, char(c)));
    return c == PSELAnswer;
}

void TPrinterProtocol3::Send(TCommandRec &command)
{
    // A failed exchange never leaves an older answer in the record.
    command.Answer.clear();
    const ProtocolUtils::TDrainOnExit drain(*FPort);
    try {
        ProtocolUtils::CheckCommandLength(command.Command, MaxDataLength);
        FHidePassword = ProtocolUtils::HoldsPassword(command.Command);
        FAnswer.clear();
        FTxData.clear();
        FRxData.clear();
        FPort->Purge();
        SetCmdTimeout(uint32_t(FParams->Timeout));
        if (!CheckVer())
            throw Exception(QStringLiteral("Многоканальный протокол не поддерживается."));
        // Runs from 1 to 255 and skips 0: 254 is followed by 255, then 1. A failed protocol select
        // uses up no number, but a lost answer does.
        FFrameNumber = FFrameNumber == 255 ? 1 : uint8_t(FFrameNumber + 1);
        const QByteArray frame = Encode(command.Command);
        FTxData = frame;
        FRxData.clear();
        FLogger.WriteTxData(frame, FHidePassword ? 6 : -1);
        FPort->Write(frame);
        command.TxData = FTxData;

        const int32_t saved = FParams->Timeout;
        // ReadAnswer hands FParams->Timeout to ReadEx, so the shared value is swapped for the
        // length of this read and put back on both ways out.
        FParams->Timeout = command.Timeout;
        bool ok = false;
        try {
            SetCmdTimeout(uint32_t(command.Timeout));
            ok = ReadAnswer();
        } catch (...) {
            FParams->Timeout = saved;
            // A second failure while restoring the timeout must not replace the first one, which
            // is rethrown below.
            try {
                SetCmdTimeout(uint32_t(saved));
            } catch (...) {
            }
            command.RxData = FRxData;
            throw;
        }
        FParams->Timeout = saved;
        command.RxData = FRxData;
        if (!ok) {
            // A missing or damaged answer is no answer.
            SetCmdTimeout(uint32_t(saved));
            RaiseDriverError(E_NOHARDWARE, SNoHardware());
        }
        SetCmdTimeout(uint32_t(saved));
        command.Answer = FAnswer;
    } catch (const std::exception &e) {
        // Exception carries its text in Message(); other types offer only what().
        const auto *ex = dynamic_cast<const Exception *>(&e);
        FLogger.Error(ex ? ex->Message() : QString::fromLocal8Bit(e.what()));
        command.Answer.clear();
        throw;
    }
}

bool TPrinterProtocol3::ReadByte(uint8_t &b)
{
    if (!FPort->ReadChar(b)) {
        FLogger.Error(QStringLiteral("Нет ответа"));
        return false;
    }
    FLogger.WriteRxData(QByteArray(1, char(b)));
    FRxData.append(char(b));
    return true;
}

bool TPrinterProtocol3::ReadAnswer()
{
    uint8_t b = 0;
    if (!ReadByte(b) || b != FrameStart)
        return false;
    if (!ReadByte(b) || b != 0)
        return false;
    // A late answer to the previous command carries another number and is refused here.
    if (!ReadByte(b) || b != FFrameNumber)
        return false;
    uint8_t lo = 0, hi = 0;
    if (!ReadByte(lo) || !ReadByte(hi))
        return false;
    const uint16_t len = uint16_t(lo | (hi << 8));
    // An answer without data is treated like a damaged one.
    if (len == 0)
        return false;
    const QByteArray data = FPort->ReadEx(len, FParams->Timeout);
    FLogger.WriteRxData(data);
    FRxData.append(data);
    if (data.size() < len)
        return false;
    FAnswer = data;
    uint8_t crcLo = 0, crcHi = 0;
    if (!ReadByte(crcLo) || !ReadByte(crcHi))
        return false;
    FLogger.WriteData(QStringLiteral("CRC16 = "), QByteArray(1, char(crcHi)) + char(crcLo));
    const uint16_t crc = uint16_t(crcLo | (crcHi << 8));
    const uint16_t expected = GetCrc(QByteArray(1, '\0') + char(FFrameNumber) + char(lo) + char(hi) + data);
    if (crc != expected) {
        FLogger.Error(QStringLiteral("CRC16 mismatch"));
        // FAnswer was filled before the CRC was read, so a mismatch has to empty it.
        FAnswer.clear();
        return false;
    }
    return true;
}
