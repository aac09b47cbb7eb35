/*
 * Plays a serial line on a virtual clock that moves only when a read waits or a test advances it.
 * Fed bytes queue with their arrival times, and all reads take them through one helper, which
 * jumps the clock to the arrival or, failing that, to the deadline. Purge opens a closed port by
 * itself, while Write, Read and ReadChar raise an error on one.
 */
#include "support/server/FakeSerialPort.h"

#include <algorithm>

#include "shared/DriverError.h"

void TFakeSerialPort::Open()
{
    Calls << QStringLiteral("Open");
    if (FOpened)
        return;
    if (OpenError != 0)
        RaiseDriverError(OpenError, GetResultText(OpenError));
    ++Opens;
    FOpened = true;
}

void TFakeSerialPort::Close()
{
    Calls << QStringLiteral("Close");
    FOpened = false;
}

void TFakeSerialPort::Purge()
{
    Calls << QStringLiteral("Purge");
    ++Purges;
    if (!FOpened)
        Open();
    // Only what has already arrived is discarded.
    while (!FRx.empty() && FRx.front().at <= FNow)
        FRx.pop_front();
}

void TFakeSerialPort::Write(const QByteArray &data)
{
    Calls << QStringLiteral("Write");
    if (!FOpened)
        RaiseDriverError(E_NOHARDWARE, SNoHardware());
    Writes << data;
    if (OnWrite)
        OnWrite(data);
}

bool TFakeSerialPort::Drain()
{
    Calls << QStringLiteral("Drain");
    return FOpened;
}

void TFakeSerialPort::SetCmdTimeout(uint32_t value)
{
    Calls << QStringLiteral("SetCmdTimeout ") + QString::number(value);
    FTimeout = value;
}

// Arrival times never fall along the queue: at time 0, a feed with delay 50 and then one with
// delay 10 both arrive at 50. Purge and Take look only at the front and rely on this.
void TFakeSerialPort::Feed(const QByteArray &bytes, uint32_t delayMs)
{
    uint32_t at = FNow + delayMs;
    if (!FRx.empty() && FRx.back().at > at)
        at = FRx.back().at;
    for (char c : bytes)
        FRx.push_back({at, uint8_t(c)});
}

void TFakeSerialPort::Wait(uint32_t until)
{
    if (until > FNow) {
        LongestWait = std::max(LongestWait, until - FNow);
        FNow = until;
    }
}

bool TFakeSerialPort::Take(uint32_t deadline, uint8_t &b)
{
    if (!FRx.empty() && FRx.front().at <= deadline) {
        Wait(FRx.front().at);
        b = FRx.front().byte;
        FRx.pop_front();
        return true;
    }
    // A wait always takes some time, so no loop stands still on the clock.
    Wait(std::max(deadline, FNow + 1));
    return false;
}

bool TFakeSerialPort::ReadChar(uint8_t &c)
{
    Calls << QStringLiteral("ReadChar");
    if (!FOpened)
        RaiseDriverError(E_NOHARDWARE, SNoHardware());
    return Take(FNow + FTimeout, c);
}

QByteArray TFakeSerialPort::Read(uint32_t count)
{
    Calls << QStringLiteral("Read ") + QString::number(count);
    if (!FOpened)
        RaiseDriverError(E_NOHARDWARE, SNoHardware());
    QByteArray out;
    // One deadline covers the whole block; bytes taken before a timeout are lost with the error.
    const uint32_t deadline = FNow + FTimeout;
    uint8_t b = 0;
    while (out.size() < qsizetype(count) && Take(deadline, b))
        out.append(char(b));
    if (out.size() < qsizetype(count))
        RaiseDriverError(E_NOHARDWARE, SNoHardware());
    return out;
}

QByteArray TFakeSerialPort::ReadEx(uint32_t count, int32_t aTimeout)
{
    Calls << QStringLiteral("ReadEx %1 %2").arg(count).arg(aTimeout);
    QByteArray out;
    const uint32_t start = FNow;
    while (out.size() < qsizetype(count)) {
        // The total limit is checked only between rounds of one command timeout each: with timeout
        // 100 and limit 250, a silent line fails at 300.
        if (int64_t(FNow - start) >= int64_t(aTimeout))
            RaiseDriverError(E_NOHARDWARE, SNoHardware());
        const uint32_t deadline = FNow + FTimeout;
        uint8_t b = 0;
        while (out.size() < qsizetype(count) && Take(deadline, b))
            out.append(char(b));
    }
    return out;
}
