#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

#include "server/ports/ConnectionParams.h"
#include "server/ports/Logger.h"
#include "server/ports/PosixSerial.h"
#include "server/ports/SerialPort.h"

// The serial line of one shared port: raw 8N1 at the coded rate, opened on
// demand. Every failed system call on the open line ends in -1; opening ends
// in -2 (cannot open) or -3 (another program holds it). A hang-up or an I/O
// error of the device (a pulled USB adapter, a closed pty master) closes the
// port; the next Open reopens it.
//
// No lock of its own: the owning port lets one exchange at a time use it, from
// whichever thread holds the port's critical section. No event loop is used.
class TComPort : public ISerialPort
{
public:
    explicit TComPort(const TConnectionParams *params);
    ~TComPort() override;
    TComPort(const TComPort &) = delete;
    TComPort &operator=(const TComPort &) = delete;

    void Open() override;
    void Close() override;
    void Purge() override;
    void Write(const QByteArray &data) override;
    bool Drain() override;
    void SetCmdTimeout(uint32_t value) override;
    bool GetOpened() override;
    QByteArray Read(uint32_t count) override;
    QByteArray ReadEx(uint32_t count, int32_t aTimeout) override;
    bool ReadChar(uint8_t &c) override;

    bool Opened() const { return FHandle.load() >= 0; }
    // "COM" + ComNumber.
    QString DeviceName() const;
    QString HandleStr() const { return FHandleStr; }

    // Device path of a COM number: an override set by SetDevicePath, else the
    // registry value "COM<n>" under DevicePathKey (current user), else
    // "/dev/ttyS" + (n - 1).
    static QString DevicePathOf(int comNumber);
    // Overrides the path of one COM number; an empty path removes the override.
    static void SetDevicePath(int comNumber, const QString &path);
    static const char *DevicePathKey;

    // " CE_BREAK CE_FRAME ..." for the set flags of a line error mask.
    static QString CommErrorsText(uint32_t mask);

    // Device-change event: 0x8004 (removal complete) closes the port.
    void DeviceChanged(int dbt);

    // Upper bounds of the waits, whatever timeout a client passes.
    static constexpr uint32_t ZeroReadTimeout = 1000;   // a read given 0 ms
    static constexpr uint32_t MaxReadTimeout = 600000;  // any single read
    static constexpr uint32_t ZeroWriteTimeout = 1000;  // a write when the per-byte limit is 0

private:
    void CreateHandle();
    void SetCommParams(int baudRate);
    [[noreturn]] void RaiseLastError(const QString &name, int err);
    void LogCommErrors();
    void CheckRemoved(const PosixSerial::IoResult &r);
    uint32_t WriteLimit(int count) const;
    qsizetype Buffered() const { return FRxBuf.size() - FRxPos; }
    PosixSerial::IoResult FillBuffer(qsizetype count);
    QByteArray TakeBuffered(qsizetype count);
    void DropBuffered();

    TLogger FLogger{QStringLiteral("TComPort")};
    std::atomic<int> FHandle{-1};
    QString FHandleStr;
    const TConnectionParams *FParams;
    uint32_t FReadTotal = ZeroReadTimeout;
    uint32_t FReadInterval = 0;
    PosixSerial::LineCounters FCounters;
    // Bytes read ahead of the protocol's requests, so that a frame costs one
    // system call rather than one per byte. Purge and Close empty it: no byte
    // outlives a purge, a reopen or a removal.
    static constexpr qsizetype ReadAheadSize = 4096;
    QByteArray FRxBuf;
    qsizetype FRxPos = 0;
};
