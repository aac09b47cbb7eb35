/*
 * Declares a numbered-frame exchange in which the protocol is confirmed again for each command.
 * Send ties the private readers together; CheckVer and Encode can also be called alone, and Encode
 * then uses the current number without advancing it.
 */
#pragma once

#include "server/ports/ConnectionParams.h"
#include "server/ports/Logger.h"
#include "server/ports/SerialPort.h"
#include "server/protocols/PrinterProtocol.h"

// Protocol 3 ("multi-channel"): protocol select 0x90/0x91 before every
// command, then 82 00, frame number 1..255, LEN, data, CRC-16.
class TPrinterProtocol3 : public IPrinterProtocol
{
public:
    static constexpr uint8_t PSEL = 0x90;
    static constexpr uint8_t PSELAnswer = 0x91;
    static constexpr uint8_t FrameStart = 0x82;
    static constexpr qsizetype MaxDataLength = 65535;

    TPrinterProtocol3(const ISerialPortPtr &port, TConnectionParams *params);

    void Send(TCommandRec &command) override;
    QByteArray Encode(const QByteArray &data) override;
    bool CheckVer();

    // CRC-16, polynomial 0x8005, initial 0xFFFF, no reflection, no final XOR.
    static uint16_t GetCrc(const QByteArray &data);

    uint8_t FrameNumber() const { return FFrameNumber; }
    void SetFrameNumber(uint8_t value) { FFrameNumber = value; }

private:
    bool ReadAnswer();
    bool ReadByte(uint8_t &b);
    void SetCmdTimeout(uint32_t value);

    TLogger FLogger{QStringLiteral("TPrinterProtocol3")};
    ISerialPortPtr FPort;
    // Not owned; Send changes its Timeout while reading the answer and then restores it.
    TConnectionParams *FParams;
    // Send advances this before encoding, so the first command carries 2 unless SetFrameNumber has
    // changed it.
    uint8_t FFrameNumber = 1;
    QByteArray FAnswer;
    QByteArray FTxData;
    QByteArray FRxData;
    bool FHidePassword = false;
};
