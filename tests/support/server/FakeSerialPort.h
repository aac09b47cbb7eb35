#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>

#include "server/ports/SerialPort.h"

// A serial line for protocol tests: runs on a virtual clock, so timeouts pass
// at once and every wait is recorded. The far side is a callback that sees
// each write and feeds bytes that arrive at a given virtual time.
class TFakeSerialPort : public ISerialPort
{
public:
    void Open() override;
    void Close() override;
    void Purge() override;
    void Write(const QByteArray &data) override;
    bool Drain() override;
    void SetCmdTimeout(uint32_t value) override;
    bool GetOpened() override { return FOpened; }
    QByteArray Read(uint32_t count) override;
    QByteArray ReadEx(uint32_t count, int32_t aTimeout) override;
    bool ReadChar(uint8_t &c) override;

    // Bytes that arrive delayMs after the current virtual time.
    void Feed(const QByteArray &bytes, uint32_t delayMs = 0);
    uint32_t Now() const { return FNow; }
    void Advance(uint32_t ms) { Wait(FNow + ms); }
    uint32_t CmdTimeout() const { return FTimeout; }

    // Called after each write with the written bytes.
    std::function<void(const QByteArray &)> OnWrite;
    // Result code raised by Open (0: opens).
    int OpenError = 0;

    QList<QByteArray> Writes;  // every write in order
    QStringList Calls;         // "Open", "Purge", "Write", "SetCmdTimeout 100", "ReadChar", ...
    uint32_t LongestWait = 0;  // the longest single wait of a read
    int Purges = 0;
    int Opens = 0;

private:
    struct Pending
    {
        uint32_t at;
        uint8_t byte;
    };
    bool Take(uint32_t deadline, uint8_t &b);
    void Wait(uint32_t until);

    bool FOpened = false;
    uint32_t FNow = 0;
    uint32_t FTimeout = 0;
    std::deque<Pending> FRx;
};
