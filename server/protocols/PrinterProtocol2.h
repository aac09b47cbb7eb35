#pragma once

#include "server/ports/ConnectionParams.h"
#include "server/ports/Logger.h"
#include "server/ports/SerialPort.h"
#include "server/protocols/PrinterProtocol.h"

// Protocol 2: 0x8F, then the stuffed body LEN, frame number, data, CRC-16.
// The answer with the command's frame number confirms the command.
class TPrinterProtocol2 : public IPrinterProtocol
{
public:
    static constexpr uint8_t FrameStart = 0x8F;
    static constexpr uint8_t Escape = 0x9F;
    static constexpr qsizetype MaxDataLength = 65533;

    TPrinterProtocol2(const ISerialPortPtr &port, TConnectionParams *params);

    void Send(TCommandRec &command) override;
    QByteArray Encode(const QByteArray &data) override;

    // CRC-16, polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR.
    static uint16_t GetCrc(const QByteArray &data);
    static QByteArray Stuff(const QByteArray &body);

    uint16_t FrameNumber() const { return FFrameNumber; }
    void SetFrameNumber(uint16_t value) { FFrameNumber = value; }
    bool Synchronized() const { return FSynchronized; }

private:
    void SyncFrameNumber();
    void SendFrame(const QByteArray &data);
    uint16_t ReadFrame();
    bool ReadByte(uint8_t &b);
    bool ReadStuffedByte(uint8_t &b);
    bool ReadEscapedByte(uint8_t &b);
    bool ReadWord(uint16_t &w);
    void IncFrameNumber();
    [[noreturn]] void RaiseNoConnection();

    TLogger FLogger{QStringLiteral("TPrinterProtocol2")};
    ISerialPortPtr FPort;
    TConnectionParams *FParams;
    uint16_t FFrameNumber = 0;
    bool FSynchronized = false;
    QByteArray FAnswer;
    QByteArray FTxData;
    QByteArray FRxData;
};
