/*
 * Drives one serial port through the PosixSerial functions and turns their errno results into log
 * lines and driver errors. Open gets a locked descriptor, sets the line and records the error
 * counters as a baseline for later reports. Reads go through FillBuffer, which may take in more
 * than was asked for; TakeBuffered and ReadChar then hand bytes out from FRxPos on. Write and
 * Purge recover by closing and reopening, and a hang-up closes the port through CheckRemoved.
 * SetCmdTimeout sets the waits of later reads, while write limits are worked out from the
 * connection parameters at each call.
 */
#include "server/ports/ComPort.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/ioctl.h>

#include "platform/Registry.h"
#include "platform/Ticks.h"
#include "shared/BaudRates.h"
#include "shared/ComDevicePaths.h"
#include "shared/DriverError.h"

namespace {

constexpr int DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Pads to eight digits and upper-cases only those, so 16 gives 0x00000010.
QString Hex8(uint32_t v)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

const char *TComPort::DevicePathKey = ComDevicePathKey;

// The parameters are borrowed and must outlive the port. They are read at each use, so a changed
// BaudRate counts from the next Open that finds the port closed, and a changed Timeout from the
// next write.
TComPort::TComPort(const TConnectionParams *params) : FParams(params)
{
}

TComPort::~TComPort()
{
    Close();
}

QString TComPort::DeviceName() const
{
    return QStringLiteral("COM") + QString::number(FParams->ComNumber);
}

QString TComPort::DevicePathOf(int comNumber)
{
    return ComDevicePath(comNumber);
}

void TComPort::SetDevicePath(int comNumber, const QString &path)
{
    SetComDevicePath(comNumber, path);
}

// Names come out in table order, each with a leading space: 0x18 gives " CE_BREAK CE_FRAME". Bits
// without an entry are left out.
QString TComPort::CommErrorsText(uint32_t mask)
{
    static const struct
    {
        uint32_t flag;
        const char *name;
    } names[] = {
        {0x10, " CE_BREAK"}, {0x800, " CE_DNS"}, {0x8, " CE_FRAME"}, {0x400, " CE_IOE"},
        {0x8000, " CE_MODE"}, {0x1000, " CE_OOP"}, {0x2, " CE_OVERRUN"}, {0x200, " CE_PTO"},
        {0x1, " CE_RXOVER"}, {0x4, " CE_RXPARITY"}, {0x100, " CE_TXFULL"},
    };
    QString text;
    for (const auto &n : names)
        if (mask & n.flag)
            text += QLatin1String(n.name);
    return text;
}

void TComPort::Open()
{
    FLogger.Debug(QStringLiteral("Open COM") + QString::number(FParams->ComNumber));
    if (Opened())
        return;
    CreateHandle();
    SetCommParams(IntToBaudRate(FParams->BaudRate));
    // Taken last as the baseline, so that line errors counted before this point are not reported
    // as new by LogCommErrors.
    FCounters = PosixSerial::ReadCounters(FHandle);
}

void TComPort::CreateHandle()
{
    const QString path = DevicePathOf(FParams->ComNumber);
    FLogger.Debug(QStringLiteral("CreateHandle ") + path);
    int err = 0;
    const int fd = PosixSerial::OpenDevice(path, err);
    if (fd < 0) {
        FHandleStr = QStringLiteral("InvalidHandle");
        FLogger.Error(QStringLiteral("CreateFile ERROR: %1, %2").arg(Hex8(uint32_t(err)), PosixSerial::ErrorText(err)));
        // Only a lock held by another program means "busy"; a permission
        // problem or a missing device is "unavailable".
        if (err == EBUSY)
            RaiseDriverError(E_PORTBUSY, SPortBusy());
        RaiseDriverError(E_PORTOPEN, SPortOpenError());
    }
    FHandle = fd;
    FHandleStr = QString::number(fd);
}

void TComPort::SetCommParams(int baudRate)
{
    int err = 0;
    if (!PosixSerial::SetLine(FHandle, baudRate, err))
        RaiseLastError(QStringLiteral("SetCommState"), err);
}

void TComPort::Close()
{
    FLogger.Debug(QStringLiteral("Close"));
    FLogger.Debug(QStringLiteral("Close.1"));
    // Comes before the Opened test, so read-ahead bytes go even when the port is already closed.
    DropBuffered();
    if (!Opened())
        return;
    FLogger.Debug(QStringLiteral("Close.2"));
    // The exchange makes Opened() false before the descriptor is released, and a repeated Close
    // finds -1 and returns early.
    PosixSerial::CloseDevice(FHandle.exchange(-1));
    FLogger.Debug(QStringLiteral("Close.3"));
    FHandleStr = QStringLiteral("Invalid Handle");
}

bool TComPort::GetOpened()
{
    return Opened();
}

// Sets the waits for later reads: 0 becomes 1000 ms, and 700000 is cut to 600000. Both values are
// stored before the open test, so they stay in force even when this call raises.
void TComPort::SetCmdTimeout(uint32_t value)
{
    FLogger.Debug(QStringLiteral("SetCmdTimeout ") + QString::number(value));
    // A total of 0 would wait for ever on the first byte; no read may.
    FReadTotal = value == 0 ? ZeroReadTimeout : std::min(value, MaxReadTimeout);
    // A Timeout of 0 or less gives 0, which switches off the limit on the gap between bytes.
    FReadInterval = uint32_t(std::max(0, FParams->Timeout));
    if (!Opened())
        RaiseLastError(QStringLiteral("SetCommTimeOuts"), EBADF);
}

// Timeout is taken as milliseconds per byte: 5 with 20 bytes gives 100 ms. When the product is 0,
// each byte counts 10 ms with a floor of 1000, so 20 bytes get 1000 ms and 300 bytes get 3000. The
// 64-bit product cannot overflow before it is capped at 600000.
uint32_t TComPort::WriteLimit(int count) const
{
    const int64_t perByte = std::max(0, FParams->Timeout);
    int64_t limit = perByte * count;
    if (limit == 0)
        limit = std::max<int64_t>(ZeroWriteTimeout, int64_t(count) * 10);
    return uint32_t(std::min<int64_t>(limit, MaxReadTimeout));
}

void TComPort::Write(const QByteArray &data)
{
    FLogger.Debug(QStringLiteral("Write"));
    if (data.isEmpty())
        return;
    PosixSerial::IoResult r;
    for (int attempt = 1;; ++attempt) {
        if (Opened()) {
            r = PosixSerial::WriteBytes(FHandle, data, WriteLimit(int(data.size())));
            if (r.error == 0 && r.count == data.size())
                return;
            CheckRemoved(r);
        } else {
            r = {};
            r.error = EBADF;
        }
        if (attempt == 2)
            RaiseLastError(QStringLiteral("WriteFile"), r.error);
        // One retry on a fresh handle. The second attempt sends data again from its first byte,
        // even if part of it went out before; Open may itself raise its own port error here.
        Close();
        Open();
    }
}

bool TComPort::Drain()
{
    FLogger.Debug(QStringLiteral("Drain"));
    if (!Opened())
        return false;
    // The wait is scaled to what is still queued: 30 bytes at a Timeout of 10 get 300 ms. If the
    // queue length cannot be read, the limit for one byte is used.
    int queued = 0;
    if (::ioctl(FHandle, TIOCOUTQ, &queued) != 0)
        queued = 0;
    int err = 0;
    if (PosixSerial::Drain(FHandle, WriteLimit(std::max(1, queued)), err))
        return true;
    FLogger.Error(QStringLiteral("Drain ERROR: %1, %2").arg(Hex8(uint32_t(err)), PosixSerial::ErrorText(err)));
    return false;
}

bool TComPort::ReadChar(uint8_t &c)
{
    FLogger.Debug(QStringLiteral("ReadChar"));
    if (!Opened())
        RaiseLastError(QStringLiteral("ReadFile"), EBADF);
    if (Buffered() == 0) {
        // Asks for one byte, but whatever else is waiting is buffered too, so the following calls
        // can be served without a system call. A timeout is not an error here: the buffer stays
        // empty and the method returns false.
        const PosixSerial::IoResult r = FillBuffer(1);
        if (r.error != 0 && Buffered() == 0) {
            CheckRemoved(r);
            RaiseLastError(QStringLiteral("ReadFile"), r.error);
        }
    }
    if (Buffered() > 0) {
        c = uint8_t(FRxBuf[FRxPos++]);
        if (Buffered() == 0)
            DropBuffered();
        return true;
    }
    LogCommErrors();
    return false;
}

// All or nothing: returns exactly count bytes or raises. A short read counts as a timeout, and its
// bytes are dropped so that the next read does not start in the middle of an old answer.
QByteArray TComPort::Read(uint32_t count)
{
    FLogger.Debug(QStringLiteral("Read"));
    if (count == 0)
        return QByteArray();
    if (!Opened())
        RaiseLastError(QStringLiteral("ReadFile"), EBADF);
    const PosixSerial::IoResult r = FillBuffer(qsizetype(count));
    // A failed read consumes what it got, as a read straight from the device would.
    if (r.error != 0) {
        DropBuffered();
        CheckRemoved(r);
        RaiseLastError(QStringLiteral("ReadFile"), r.error);
    }
    if (Buffered() < qsizetype(count)) {
        DropBuffered();
        RaiseLastError(QStringLiteral("ReadFile"), ETIMEDOUT);
    }
    return TakeBuffered(qsizetype(count));
}

// Gathers count bytes over several fills and keeps partial progress between them, unlike Read. The
// elapsed time is tested only before each fill, which itself waits by FReadTotal and
// FReadInterval; an aTimeout of 0 or less raises before anything is read.
QByteArray TComPort::ReadEx(uint32_t count, int32_t aTimeout)
{
    QByteArray result;
    if (count == 0)
        return result;
    const uint32_t start = GetTickCount();
    while (result.size() < qsizetype(count)) {
        const uint32_t now = GetTickCount();
        const uint32_t elapsed = now >= start ? now - start : start - now;
        if (int64_t(elapsed) >= int64_t(aTimeout))
            RaiseDriverError(E_NOHARDWARE, SNoHardware());
        if (!Opened())
            RaiseLastError(QStringLiteral("ReadFile"), EBADF);
        const qsizetype need = qsizetype(count) - result.size();
        const PosixSerial::IoResult r = FillBuffer(need);
        const qsizetype got = std::min(need, Buffered());
        result += TakeBuffered(got);
        if (r.error != 0) {
            CheckRemoved(r);
            // An error that still brought bytes is passed over while the port is open. After a
            // hang-up CheckRemoved has closed it, so the call raises.
            if (got == 0 || !Opened())
                RaiseLastError(QStringLiteral("ReadFile"), r.error);
        }
    }
    return result;
}

// Waits until count unread bytes are buffered, or until a timeout or error. ReadInto measures from
// the start of the buffer, so consumed bytes must go first: with 10 bytes held, FRxPos at 6 and
// count 8, the 4 unread ones move to the front and 4 more are awaited.
PosixSerial::IoResult TComPort::FillBuffer(qsizetype count)
{
    if (FRxPos > 0) {
        // Keep the unread bytes at the front so the buffer never grows.
        const qsizetype left = Buffered();
        std::memmove(FRxBuf.data(), FRxBuf.constData() + FRxPos, size_t(left));
        FRxBuf.truncate(left);
        FRxPos = 0;
    }
    return PosixSerial::ReadInto(FHandle, FRxBuf, count, std::max(count, ReadAheadSize), FReadTotal, FReadInterval);
}

// count must not exceed Buffered(). The bytes are copied out before the buffer may be emptied.
QByteArray TComPort::TakeBuffered(qsizetype count)
{
    QByteArray out(FRxBuf.constData() + FRxPos, count);
    FRxPos += count;
    if (FRxPos == FRxBuf.size())
        DropBuffered();
    return out;
}

void TComPort::DropBuffered()
{
    FRxBuf.truncate(0); // keeps the allocation
    FRxPos = 0;
}

// Tries up to three times, reopening the port after the first and second failure. A closed port
// counts as a failure with EBADF, so Purge also opens a port that was not open.
void TComPort::Purge()
{
    FLogger.Debug(QStringLiteral("Purge"));
    DropBuffered();
    for (int attempt = 1;; ++attempt) {
        int err = EBADF;
        if (Opened() && PosixSerial::Flush(FHandle, err))
            return;
        if (attempt == 3)
            RaiseLastError(QStringLiteral("PurgeComm"), err);
        LogCommErrors();
        Close();
        Open();
    }
}

// Callers run CheckRemoved first, so after a hang-up the port is already closed here and
// LogCommErrors can only log that the counters are unavailable.
void TComPort::RaiseLastError(const QString &name, int err)
{
    FLogger.Error(QStringLiteral("%1 ERROR: %2, %3").arg(name, Hex8(uint32_t(err)), PosixSerial::ErrorText(err)));
    LogCommErrors();
    RaiseDriverError(E_NOHARDWARE, SNoHardware());
}

// The driver's counters only accumulate, so errors are found by comparing with the last snapshot:
// one more break and one more framing error give the mask 0x18.
void TComPort::LogCommErrors()
{
    if (!Opened()) {
        FLogger.Error(QStringLiteral("ClearCommError function failed"));
        return;
    }
    const PosixSerial::LineCounters c = PosixSerial::ReadCounters(FHandle);
    // Ptys keep no line error counters: nothing to report.
    if (!c.ok || !FCounters.ok) {
        FCounters = c;
        return;
    }
    uint32_t mask = 0;
    if (c.brk != FCounters.brk)
        mask |= 0x10;
    if (c.frame != FCounters.frame)
        mask |= 0x8;
    if (c.overrun != FCounters.overrun)
        mask |= 0x2;
    if (c.bufOverrun != FCounters.bufOverrun)
        mask |= 0x1;
    if (c.parity != FCounters.parity)
        mask |= 0x4;
    // Moving the baseline makes each change appear in one report only.
    FCounters = c;
    if (mask != 0)
        FLogger.Error(QStringLiteral("ClearCommError.Errors: %1, %2").arg(Hex8(mask), CommErrorsText(mask)));
}

// May close the port, so callers must test Opened() again before using the handle.
void TComPort::CheckRemoved(const PosixSerial::IoResult &r)
{
    if (r.hangup)
        DeviceChanged(DBT_DEVICEREMOVECOMPLETE);
}

void TComPort::DeviceChanged(int dbt)
{
    FLogger.Debug(QStringLiteral("DeviceChanged: ") + QString::number(dbt));
    if (dbt == DBT_DEVICEREMOVECOMPLETE) {
        FLogger.Debug(QStringLiteral("Device closed by deviceremovecomplete"));
        Close();
    }
}
