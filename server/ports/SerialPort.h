#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

// A serial line as the device protocols see it. Failures raise EDriverError.
class ISerialPort
{
public:
    virtual ~ISerialPort() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    // Discards what the device sent that was not read yet, and what was
    // written but has not left the port.
    virtual void Purge() = 0;
    virtual void Write(const QByteArray &data) = 0;
    // Waits until everything written has left the port, at most the port's
    // write timeout; false when it has not (or the port is closed). Never raises.
    virtual bool Drain() = 0;
    // Longest wait of one read, in ms; a pause of the port's Timeout between
    // two received bytes also ends it.
    virtual void SetCmdTimeout(uint32_t value) = 0;
    virtual bool GetOpened() = 0;
    // Exactly count bytes or -1.
    virtual QByteArray Read(uint32_t count) = 0;
    // Exactly count bytes, collected until aTimeout ms have passed, then -1.
    virtual QByteArray ReadEx(uint32_t count, int32_t aTimeout) = 0;
    // False when no byte arrived in time.
    virtual bool ReadChar(uint8_t &c) = 0;
};

using ISerialPortPtr = std::shared_ptr<ISerialPort>;
