/*
 * Declares a serial exchange with two ways in: Send runs the whole handshake with its retries
 * through the private helpers, while Encode only builds a frame and leaves the line alone.
 */
#pragma once

#include "server/ports/ConnectionParams.h"
#include "server/ports/Logger.h"
#include "server/ports/SerialPort.h"
#include "server/protocols/PrinterProtocol.h"

// Protocol 1: STX, length byte, data, XOR check byte, with an ENQ/ACK/NAK
// handshake around every frame.
class TPrinterProtocol : public IPrinterProtocol
{
public:
    static constexpr uint8_t STX = 0x02;
    static constexpr uint8_t ENQ = 0x05;
    static constexpr uint8_t ACK = 0x06;
    static constexpr uint8_t NAK = 0x15;
    // The largest count that fits the single length byte.
    static constexpr qsizetype MaxDataLength = 255;

    TPrinterProtocol(const ISerialPortPtr &port, TConnectionParams *params);

    void Send(TCommandRec &command) override;
    QByteArray Encode(const QByteArray &data) override;

    // XOR of the length byte and every data byte.
    static uint8_t GetCheckByte(uint8_t len, const QByteArray &data);

private:
    void SendENQ(bool beforeCommand);
    void SendFrame(const QByteArray &frame);
    bool ReadAnswerData(bool &badCheck);
    bool ReadAckChar(uint8_t &c);
    bool ReadTraced(uint8_t &c);
    void ReadBadAnswer();
    void WriteData(const QByteArray &data);
    void SetCmdTimeout(uint32_t value);
    [[noreturn]] void RaiseNoConnection();

    TLogger FLogger{QStringLiteral("TPrinterProtocol")};
    ISerialPortPtr FPort;
    // Not owned and read again during each Send, so it must outlive this object.
    TConnectionParams *FParams;
    QByteArray FAnswer;
    QByteArray FTxData;
    QByteArray FRxData;
    // Set by Send from the current command; tells WriteData to mask the log.
    bool FHidePassword = false;
};
