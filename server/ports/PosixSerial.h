#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A thin termios + poll() layer over a serial device (or a pty): blocking-free
// reads and writes with the timeout model of the Windows serial functions.
namespace PosixSerial {

struct IoResult
{
    QByteArray data;     // bytes read (reads)
    qsizetype count = 0; // bytes written (writes)
    int error = 0;       // errno of a failed call, 0 when none
    bool hangup = false; // the far side is gone (POLLHUP, EIO)
};

// Line error counters of a real serial port; ok false where the device has none (ptys).
struct LineCounters
{
    bool ok = false;
    int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};

// Opens path read/write without becoming its controlling terminal and takes an
// exclusive flock. Returns the descriptor, or -1 with err set: EACCES/EPERM
// when access is denied, EBUSY when another program holds the lock.
int OpenDevice(const QString &path, int &err);
void CloseDevice(int fd);

// Raw 8 data bits, no parity, one stop bit, no flow control, DTR and RTS low, at baud.
bool SetLine(int fd, int baud, int &err);
// Discards input not yet read, and output still queued in the port. Output
// that has left the port is never called back: on a pty, whose output queue
// always reads empty, a byte already written stays on its way to the peer.
bool Flush(int fd, int &err);
// Waits until the output queue is empty and the last byte is sent, at most
// limitMs; false with err set (ETIMEDOUT) when it is not.
bool Drain(int fd, uint32_t limitMs, int &err);

// Reads up to count bytes: waits at most totalMs for the whole read; once a
// byte is in, a pause longer than intervalMs (when > 0) ends it.
IoResult ReadBytes(int fd, qsizetype count, uint32_t totalMs, uint32_t intervalMs);
// The same wait, appending to buf until it holds count bytes; each read takes
// whatever is waiting, up to limit bytes in buf. Bytes already in buf count as
// just received. The result's data stays empty.
IoResult ReadInto(int fd, QByteArray &buf, qsizetype count, qsizetype limit, uint32_t totalMs, uint32_t intervalMs);
// Writes all of data within limitMs.
IoResult WriteBytes(int fd, const QByteArray &data, uint32_t limitMs);

LineCounters ReadCounters(int fd);

// The system's text of an errno.
QString ErrorText(int err);

} // namespace PosixSerial
