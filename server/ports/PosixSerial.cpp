/*
 * Opens, configures, reads and writes a serial descriptor that is non-blocking throughout, with
 * all waiting done in poll against deadlines on the steady clock. OpenDevice must come first, and
 * SetLine then puts the line in the raw mode the read logic counts on. Failures come back as errno
 * values, in err or in IoResult, and nothing here throws on them or logs them. The functions keep
 * no state between calls, so the caller owns the descriptor and must release it with CloseDevice.
 */
#include "server/ports/PosixSerial.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace PosixSerial {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, as a negative timeout would make poll wait for ever. Part milliseconds are cut
// off, so 0.6 ms left already counts as expired.
int64_t MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : left;
}

// A rate outside the table falls back to 4800 instead of failing.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B4800;
    }
}

} // namespace

int OpenDevice(const QString &path, int &err)
{
    err = 0;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes return
    // EAGAIN instead of blocking.
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // TIOCEXCL does not stop root; a shared advisory lock convention does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is reported as EBUSY, which TComPort::CreateHandle tells apart
        // from other failures. errno is taken before close can change it.
        err = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

void CloseDevice(int fd)
{
    if (fd >= 0)
        ::close(fd); // releases the flock as well
}

bool SetLine(int fd, int baud, int &err)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        err = errno;
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, so a device that drives no carrier can still be used;
    // CREAD turns the receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with what is there, leaving every wait to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, SpeedOf(baud));
    ::cfsetospeed(&tio, SpeedOf(baud));
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        err = errno;
        return false;
    }
    // DTR and RTS are held low; a pty has no modem lines, so a failure is ignored.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return true;
}

bool Flush(int fd, int &err)
{
    if (::tcflush(fd, TCIFLUSH) != 0) {
        err = errno;
        return false;
    }
    int queued = 0;
    // Output is flushed only when the port reports queued bytes; a device that cannot report its
    // queue length keeps its output and still counts as success.
    if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && ::tcflush(fd, TCOFLUSH) != 0) {
        err = errno;
        return false;
    }
    return true;
}

// Polls the queue length about once a millisecond until it is 0 or the limit has passed. The limit
// covers only this phase, not the final tcdrain.
bool Drain(int fd, uint32_t limitMs, int &err)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0) {
            err = errno;
            return false;
        }
        if (queued <= 0)
            break;
        // tcdrain has no time limit of its own: wait for the queue first.
        if (MsLeft(deadline) == 0) {
            err = ETIMEDOUT;
            return false;
        }
        ::poll(nullptr, 0, 1);
    }
    // The queue is empty: what is left is the byte in the transmitter.
    while (::tcdrain(fd) != 0) {
        if (errno != EINTR) {
            err = errno;
            return false;
        }
    }
    return true;
}

IoResult ReadBytes(int fd, qsizetype count, uint32_t totalMs, uint32_t intervalMs)
{
    IoResult r;
    if (count <= 0)
        return r;
    // Passing count as the limit too means nothing is read beyond what was asked for.
    const IoResult e = ReadInto(fd, r.data, count, count, totalMs, intervalMs);
    r.error = e.error;
    r.hangup = e.hangup;
    return r;
}

// Returns with error 0 both when count is reached and when time runs out, so the caller must
// compare sizes. With totalMs 1000 and intervalMs 20, 3 of 8 bytes followed by 20 ms of silence
// end the read with those 3 in buf.
IoResult ReadInto(int fd, QByteArray &buf, qsizetype count, qsizetype limit, uint32_t totalMs, uint32_t intervalMs)
{
    IoResult r;
    if (buf.size() >= count)
        return r;
    limit = std::max(limit, count);
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    // Bytes already held count as received just now for the gap between bytes.
    Clock::time_point gapEnd = Clock::now() + std::chrono::milliseconds(intervalMs);
    while (buf.size() < count) {
        int64_t wait = MsLeft(deadline);
        // The gap limit starts only once a byte is held; before that, the first byte may take the
        // whole of totalMs.
        if (!buf.isEmpty() && intervalMs > 0)
            wait = std::min(wait, MsLeft(gapEnd));
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(wait));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.error = errno;
            return r;
        }
        if (n == 0) {
            // poll can wake slightly early, so the deadlines are tested again before giving up.
            if (MsLeft(deadline) == 0 || (!buf.isEmpty() && intervalMs > 0 && MsLeft(gapEnd) == 0))
                return r;
            continue;
        }
        // Tested before the hang-up flags, so data that arrived before the far side went away is
        // still read.
        if (p.revents & POLLIN) {
            // With no data waiting a raw line reads 0: only after POLLIN does 0 mean a hang-up.
            const qsizetype old = buf.size();
            buf.resize(limit);
            const ssize_t got = ::read(fd, buf.data() + old, size_t(limit - old));
            // Saved at once, since the resize below may change errno.
            const int err = errno;
            // Cuts the buffer back to the bytes really received; on a failed read that is its old
            // size.
            buf.resize(old + std::max<qsizetype>(0, got));
            if (got > 0) {
                gapEnd = Clock::now() + std::chrono::milliseconds(intervalMs);
                continue;
            }
            if (got < 0 && (err == EAGAIN || err == EINTR))
                continue;
            r.error = got < 0 ? err : EIO;
            r.hangup = got == 0 || err == EIO || err == ENXIO || err == ENODEV;
            return r;
        }
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            r.error = (p.revents & POLLNVAL) ? EBADF : EIO;
            r.hangup = true;
            return r;
        }
    }
    return r;
}

// Writes first and polls only when the device takes nothing, so a short frame usually needs no
// wait. Unlike a read, running out of time is an error, ETIMEDOUT, and count then tells how many
// bytes were accepted.
IoResult WriteBytes(int fd, const QByteArray &data, uint32_t limitMs)
{
    IoResult r;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (r.count < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + r.count, size_t(data.size() - r.count));
        if (n > 0) {
            r.count += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            r.error = errno;
            r.hangup = errno == EIO || errno == ENXIO || errno == ENODEV;
            return r;
        }
        const int64_t wait = MsLeft(deadline);
        if (wait == 0) {
            r.error = ETIMEDOUT;
            return r;
        }
        pollfd p{fd, POLLOUT, 0};
        const int k = ::poll(&p, 1, int(wait));
        if (k < 0 && errno != EINTR) {
            r.error = errno;
            return r;
        }
        // Writability wins over a hang-up flag: the next write then reports the real error.
        if (k > 0 && !(p.revents & POLLOUT) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            r.error = EIO;
            r.hangup = true;
            return r;
        }
    }
    return r;
}

LineCounters ReadCounters(int fd)
{
    LineCounters c;
    serial_icounter_struct ic{};
    // Ports without these counters fail the call and leave ok false, which LogCommErrors takes as
    // nothing to compare.
    if (::ioctl(fd, TIOCGICOUNT, &ic) == 0) {
        c.ok = true;
        c.frame = ic.frame;
        c.overrun = ic.overrun;
        c.parity = ic.parity;
        c.brk = ic.brk;
        c.bufOverrun = ic.buf_overrun;
    }
    return c;
}

QString ErrorText(int err)
{
    char buf[256];
    // The returned pointer is used because this form of strerror_r may return a fixed string and
    // leave buf untouched.
    return QString::fromLocal8Bit(::strerror_r(err, buf, sizeof buf));
}

} // namespace PosixSerial
