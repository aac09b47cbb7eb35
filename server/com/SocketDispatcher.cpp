/*
 * Accepts stream connections on a TCP port or a Unix-domain socket and answers data blocks on
 * them, with one thread per connection. The accept thread asks AdmitPeer, applies the connection
 * caps and starts Serve, which reads a header and then its payload, hands both to the connection's
 * own interpreter and writes the reply. Close writes one byte to a stop pipe that WaitFd polls
 * beside the socket, so one write wakes every such wait. FCS guards the connection list and the
 * Done flags, and FChanged tells WaitFinished that a connection has ended. FStopping is never set
 * back, so a closed listener cannot be opened again.
 */
#include "server/com/SocketDispatcher.h"

#include <QByteArray>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

// Takes the error number as an argument because callers often close the descriptor before they
// build the text, and close can overwrite errno.
QString SocketErrorText(int err, const char *api)
{
    return QStringLiteral("Socket error: %1 (%2), on API '%3'")
        .arg(QString::fromLocal8Bit(std::strerror(err)))
        .arg(err)
        .arg(QLatin1String(api));
}

// One connection: its socket and its thread.
class TSocketDispatcherThread
{
public:
    // Closed by Serve in the same locked section that sets Done, so under the lock a connection
    // that is not Done still owns this number.
    int Fd = -1;
    QString Peer;
    QString Address; // the per-peer count's key
    // Must be joined before the object goes, since destroying a joinable std::thread terminates
    // the process; Reap does that.
    std::thread Thread;
    bool Done = false; // under the listener's lock
};

namespace {

enum class TWait { Ready, Stop, Timeout, Error };

// Waits for fd to be ready (events) or the stop pipe to be readable.
TWait WaitFd(int fd, short events, int stopFd, int timeoutMs)
{
    pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(p, 2, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return TWait::Error;
        if (r == 0)
            return TWait::Timeout;
        // Checked before the socket, so a stop wins even while a busy peer keeps data ready.
        if (p[1].revents)
            return TWait::Stop;
        // A hang-up or socket error also counts as ready: the recv, send or accept that follows
        // then reports what happened.
        if (p[0].revents & (events | POLLHUP | POLLERR))
            return TWait::Ready;
        return TWait::Error;
    }
}

int RemainingMs(Clock::time_point deadline)
{
    // A negative timeout would make poll wait for ever, so a deadline already passed gives 0. The
    // cap of 1 << 30 ms, about 12 days, keeps the value within poll's int.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : int(std::min<qint64>(ms, 1 << 30));
}

enum class TRead { Done, Closed, Idle, Stop };

// Reads exactly size bytes; Idle when the deadline passes first.
TRead ReadExact(int fd, char *buf, qsizetype size, int stopFd, Clock::time_point deadline, bool hasDeadline)
{
    // A size of 0 skips the loop and returns Done, so a block without payload needs no special
    // case.
    qsizetype got = 0;
    while (got < size) {
        // Worked out anew for each wait, so the deadline covers the whole read: a peer that sends
        // one byte at a time gains no extra time.
        const int timeout = hasDeadline ? RemainingMs(deadline) : -1;
        switch (WaitFd(fd, POLLIN, stopFd, timeout)) {
        case TWait::Stop: return TRead::Stop;
        case TWait::Timeout: return TRead::Idle;
        case TWait::Error: return TRead::Closed;
        case TWait::Ready: break;
        }
        const ssize_t n = ::recv(fd, buf + got, size_t(size - got), 0);
        // The socket is non-blocking, so recv may still find nothing after a ready poll; the loop
        // goes back to waiting and keeps the bytes it has.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // recv gives 0 when the peer has shut down its sending side; part of a block is then
        // worthless, so this ends like an error.
        if (n <= 0)
            return TRead::Closed;
        got += n;
    }
    return TRead::Done;
}

// Sends first and waits only when the socket buffer is full. The 60 s limit is for one wait, not
// for the whole reply, so a slow peer that keeps taking bytes is served to the end. A stop during
// a wait gives up the rest.
bool WriteAll(int fd, const QByteArray &data, int stopFd)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it
        // SIGPIPE would by default end the whole process.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (WaitFd(fd, POLLOUT, stopFd, 60000) != TWait::Ready)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

// Listener

TBlockListener::TBlockListener(const QString &loggerName) : FLog(loggerName)
{
    if (::pipe2(FStopPipe, O_CLOEXEC) != 0)
        throw Exception(SocketErrorText(errno, "pipe"));
}

TBlockListener::~TBlockListener()
{
    Close();
    // The pipe may be closed only after the last thread has ended, because connection threads poll
    // its read end until then.
    WaitFinished(-1);
    ::close(FStopPipe[0]);
    ::close(FStopPipe[1]);
}

// Takes over fd, which Close later closes. The descriptor is stored before the thread starts
// because AcceptLoop reads it without a lock.
void TBlockListener::StartListening(int fd)
{
    FListenFd = fd;
    FActive = true;
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

// Can be called repeatedly, as the destructors do: the stop byte, the join and the closing of the
// socket each happen once.
void TBlockListener::Close()
{
    if (!FStopping.exchange(true)) {
        const char c = 1;
        // The pipe is never drained: every poll on it wakes from now on.
        [[maybe_unused]] ssize_t n = ::write(FStopPipe[1], &c, 1);
    }
    // The accept thread must be gone before its descriptor is closed, and once it is joined no
    // connection can be added behind the loop below.
    if (FAcceptThread.joinable())
        FAcceptThread.join();
    if (FListenFd >= 0) {
        ::close(FListenFd);
        FListenFd = -1;
        ListenerClosed();
    }
    FActive = false;
    std::lock_guard lock(FCS);
    for (auto &c : FConnections)
        if (!c->Done)
            ::shutdown(c->Fd, SHUT_RDWR);
}

// Returns true only after the threads are joined, not merely marked Done. With timeoutMs 0 it is a
// plain query: it looks once and returns false if a connection still runs.
bool TBlockListener::WaitFinished(int timeoutMs, const std::function<void()> &pump)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock lock(FCS);
    for (;;) {
        bool allDone = true;
        for (auto &c : FConnections)
            allDone = allDone && c->Done;
        if (allDone)
            break;
        if (timeoutMs >= 0 && Clock::now() >= deadline)
            return false;
        if (pump) {
            // Short waits, so the caller's events keep running meanwhile.
            FChanged.wait_for(lock, std::chrono::milliseconds(5));
            // The pump runs foreign code, which may call ConnectionCount; that takes FCS, and
            // locking a std::mutex twice in one thread would deadlock.
            lock.unlock();
            pump();
            lock.lock();
        } else if (timeoutMs >= 0) {
            FChanged.wait_until(lock, deadline);
        } else {
            FChanged.wait(lock);
        }
    }
    lock.unlock();
    Reap(true);
    return true;
}

int TBlockListener::ConnectionCount() const
{
    std::lock_guard lock(FCS);
    int n = 0;
    for (auto &c : FConnections)
        n += !c->Done;
    return n;
}

// Joins the threads of ended connections.
void TBlockListener::Reap(bool all)
{
    // Entries are moved out under the lock and joined after it is released, so a join never holds
    // up threads that need FCS to finish.
    std::list<std::unique_ptr<TSocketDispatcherThread>> done;
    {
        std::lock_guard lock(FCS);
        for (auto it = FConnections.begin(); it != FConnections.end();) {
            if ((*it)->Done || all) {
                done.push_back(std::move(*it));
                it = FConnections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &c : done)
        if (c->Thread.joinable())
            c->Thread.join();
}

void TBlockListener::AcceptLoop()
{
    for (;;) {
        const TWait w = WaitFd(FListenFd, POLLIN, FStopPipe[0], -1);
        if (w == TWait::Stop)
            return;
        if (w == TWait::Error)
            return;
        const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        ++FAccepted;
        // Ended connections are collected here, on the next accept, so their finished threads do
        // not pile up on a listener that runs for long.
        Reap(false);
        QString peer, address;
        if (!AdmitPeer(fd, peer, address)) {
            ++FRefused;
            FLog.Info(QStringLiteral("Refused %1: not an allowed peer").arg(peer));
            ::close(fd);
            continue;
        }
        std::lock_guard lock(FCS);
        // Ended connections may still be in the list and are not counted. An empty address, as
        // TLocalDispatcher leaves it, is never counted per peer. With a cap of 8, a host with 8
        // running connections has its ninth refused.
        int running = 0, fromPeer = 0;
        for (auto &c : FConnections) {
            running += !c->Done;
            fromPeer += !c->Done && !address.isEmpty() && c->Address == address;
        }
        if (running >= FLimits.MaxConnections) {
            ++FRefused;
            FLog.Info(QStringLiteral("Refused %1: %2 connections already").arg(peer).arg(running));
            ::close(fd);
            continue;
        }
        // One host that opens slow connections must not take every slot.
        if (FLimits.MaxConnectionsPerPeer > 0 && fromPeer >= FLimits.MaxConnectionsPerPeer) {
            ++FRefused;
            FLog.Info(QStringLiteral("Refused %1: %2 connections from %3 already").arg(peer).arg(fromPeer).arg(address));
            ::close(fd);
            continue;
        }
        FLog.Info(QStringLiteral("Connection from %1").arg(peer));
        auto c = std::make_unique<TSocketDispatcherThread>();
        c->Fd = fd;
        c->Peer = peer;
        c->Address = address;
        TSocketDispatcherThread *raw = c.get();
        FConnections.push_back(std::move(c));
        // Started while FCS is held: Serve needs the lock to set Done, so Reap cannot meet the
        // entry before Thread has been assigned.
        raw->Thread = std::thread([this, raw] { Serve(raw); });
    }
}

// Runs one connection from start to end on its own thread. Each turn of the loop handles one
// block; leaving the loop destroys the interpreter, then logs the reason and gives up the socket.
// The starting reason stays when a read finds the connection closed.
void TBlockListener::Serve(TSocketDispatcherThread *c)
{
    const int stopFd = FStopPipe[0];
    // A private copy, so one connection keeps the same limits for its whole life.
    const TListenerLimits limits = FLimits;
    QString reason = QStringLiteral("closed by the peer");
    {
        TDataBlockInterpreter interpreter(FClasses, &FObjects);
        auto last = Clock::now();
        const bool idleLimit = limits.IdleLimitMs > 0;
        for (;;) {
            const auto idleDeadline = last + std::chrono::milliseconds(limits.IdleLimitMs);
            // Wait for the first byte, looking at the idle time every check.
            const TWait w = WaitFd(c->Fd, POLLIN, stopFd, idleLimit ? limits.IdleCheckMs : -1);
            if (w == TWait::Stop) {
                reason = QStringLiteral("server stopped");
                break;
            }
            if (w == TWait::Error)
                break;
            if (w == TWait::Timeout) {
                // The idle time is looked at only when a wait runs out, so the end can come up to
                // one check late: with a limit of 90 s and a check every 60 s, the connection ends
                // at 120 s.
                if (idleLimit && Clock::now() - last > std::chrono::milliseconds(limits.IdleLimitMs)) {
                    reason = QStringLiteral("idle");
                    break;
                }
                continue;
            }
            // The first byte is in: the whole block has BlockLimitMs, however
            // long the idle limit is.
            auto blockDeadline = idleDeadline;
            const bool blockLimit = limits.BlockLimitMs > 0;
            if (blockLimit) {
                const auto limit = Clock::now() + std::chrono::milliseconds(limits.BlockLimitMs);
                // The earlier limit wins. With 100 idle minutes of which 10 have passed and a
                // block limit of 30 s, the block must be complete 30 s from now, not in 90
                // minutes.
                blockDeadline = idleLimit ? std::min(idleDeadline, limit) : limit;
            }
            const bool hasDeadline = idleLimit || blockLimit;
            char header[DataBlock::HeaderSize];
            TRead r = ReadExact(c->Fd, header, sizeof header, stopFd, blockDeadline, hasDeadline);
            QByteArray payload;
            try {
                if (r == TRead::Done) {
                    // The header is parsed with the size limit before the buffer is sized from its
                    // length. An exception from here ends the connection with its text as the
                    // reason.
                    const DataBlock::THeader h = DataBlock::ParseHeader(header, limits.MaxBlockSize);
                    payload.resize(h.Length);
                    // Uses the same deadline as the header, so header and payload share one time
                    // allowance.
                    r = ReadExact(c->Fd, payload.data(), h.Length, stopFd, blockDeadline, hasDeadline);
                    if (r == TRead::Done) {
                        last = Clock::now();
                        const QByteArray reply = interpreter.Interpret(h.Signature, payload);
                        // Set again after the call, so the time the interpreter takes does not
                        // count as the peer's idle time.
                        last = Clock::now();
                        // An empty reply sends nothing and the connection goes on to the next
                        // block. While the listener stops, the reply is dropped and the next wait
                        // sees the stop.
                        if (!reply.isEmpty() && !FStopping && !WriteAll(c->Fd, reply, stopFd)) {
                            reason = QStringLiteral("send failed");
                            break;
                        }
                        continue;
                    }
                }
            } catch (const DataBlock::EDataBlockError &e) {
                reason = e.Message();
                break;
            } catch (const std::exception &e) {
                reason = QString::fromLocal8Bit(e.what());
                break;
            }
            // Tells which limit set the deadline: the block limit is named only when it fell
            // before the idle deadline or no idle limit exists.
            if (r == TRead::Idle && blockLimit && (!idleLimit || blockDeadline < idleDeadline))
                reason = QStringLiteral("block not complete within %1 ms").arg(limits.BlockLimitMs);
            else if (r == TRead::Idle)
                reason = QStringLiteral("idle");
            else if (r == TRead::Stop)
                reason = QStringLiteral("server stopped");
            break;
        }
        // The interpreter goes here: the connection's objects are released on
        // its own thread.
    }
    FLog.Info(QStringLiteral("Connection from %1 ended: %2").arg(c->Peer, reason));
    ::shutdown(c->Fd, SHUT_RDWR);
    // Closing and setting Done happen under one lock because Close shuts down the descriptors of
    // connections not yet Done; otherwise it could hit a number the system had already given to
    // another socket.
    std::lock_guard lock(FCS);
    ::close(c->Fd);
    c->Done = true;
    FChanged.notify_all();
}

// Peer filter

TPeerFilter::TPeerFilter(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (const QString &item : text.split(separators, Qt::SkipEmptyParts)) {
        if (item.contains(QLatin1Char('/'))) {
            const auto subnet = QHostAddress::parseSubnet(item);
            if (subnet.first.isNull())
                FInvalid.append(item);
            else
                FEntries.append(subnet);
        } else {
            QHostAddress a;
            if (!a.setAddress(item))
                FInvalid.append(item);
            else
                FEntries.append({a, a.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128});
        }
    }
}

bool TPeerFilter::Admits(const QHostAddress &peerIn) const
{
    // IsEmpty also looks at the invalid entries, so a list made up only of mistyped ones admits
    // nobody instead of everybody.
    if (IsEmpty())
        return true;
    QHostAddress peer = peerIn;
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4); // IPv4 peers of a dual-stack socket
    if (isV4)
        peer = QHostAddress(v4);
    for (const auto &e : FEntries)
        if (peer.isInSubnet(e.first, e.second))
            return true;
    return false;
}

// TCP

TSocketDispatcher::TSocketDispatcher() : TBlockListener(QStringLiteral("TSocketDispatcher"))
{
}

// Close has to run here and not only in the base destructor: the accept thread calls the virtual
// AdmitPeer, which no longer reaches this class once its destructor has finished.
TSocketDispatcher::~TSocketDispatcher()
{
    Close();
    WaitFinished(-1);
}

void TSocketDispatcher::SetTimeout(int minutes)
{
    TListenerLimits l = Limits();
    // Widened before multiplying, since 35792 minutes in milliseconds would already overflow an
    // int. 0 turns the idle limit off.
    l.IdleLimitMs = qint64(minutes) * 60000;
    SetLimits(l);
}

void TSocketDispatcher::Open(int port, const QHostAddress &address)
{
    // Stored before anything can fail, so Port tells the requested port even after a failed Open;
    // TTCPServer::Update compares it.
    FPort = port;
    if (port < 0 || port > 65535)
        throw Exception(QStringLiteral("Invalid TCP port %1").arg(port));
    // For every local address one IPv6 socket with IPV6_V6ONLY off takes IPv4 peers too. A
    // specific IPv6 address gets the option on.
    const bool any = address == QHostAddress::Any || address == QHostAddress::AnyIPv6;
    int family = any ? AF_INET6 : (address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET);
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 && any) { // no IPv6 on this machine: every IPv4 address
        family = AF_INET;
        fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    if (fd < 0)
        throw Exception(SocketErrorText(errno, "socket"));
    // SO_REUSEADDR lets a restarted server bind its port while old connections still linger in
    // TIME_WAIT.
    const int one = 1, zero = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, any ? &zero : &one, sizeof zero);
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(uint16_t(port));
        if (any) {
            a->sin6_addr = in6addr_any;
        } else {
            const Q_IPV6ADDR ip = address.toIPv6Address();
            std::memcpy(&a->sin6_addr, ip.c, 16);
        }
        len = sizeof(sockaddr_in6);
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(uint16_t(port));
        a->sin_addr.s_addr = any ? htonl(INADDR_ANY) : htonl(address.toIPv4Address());
        len = sizeof(sockaddr_in);
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&ss), len) != 0) {
        // Saved at once, because close may change errno before the text is made.
        const int err = errno;
        ::close(fd);
        QString text = SocketErrorText(err, "bind");
        if ((err == EACCES || err == EPERM) && port > 0 && port < 1024)
            text += QStringLiteral(".\nPorts below 1024 need the right to bind them "
                                   "(the CAP_NET_BIND_SERVICE capability); choose port 1024 or above.");
        throw Exception(text);
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        const int err = errno;
        ::close(fd);
        throw Exception(SocketErrorText(err, "listen"));
    }
    // Port 0 lets the system choose a free port, so the real number is read back from the socket.
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &blen);
    FListenPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    StartListening(fd);
}

bool TSocketDispatcher::AdmitPeer(int fd, QString &peer, QString &peerAddress)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0) {
        peer = QStringLiteral("?");
        return false;
    }
    QHostAddress address(reinterpret_cast<sockaddr *>(&ss));
    const int port = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        address = QHostAddress(v4);
    // The key leaves out the port, which differs for each connection of a host; with it the
    // per-peer count would never pass 1.
    peerAddress = address.toString();
    peer = QStringLiteral("%1:%2").arg(peerAddress).arg(port);
    return FPeers.Admits(address);
}

// Local socket

bool TAccessList::Admits(uint32_t uid, uint32_t gid) const
{
    if (Users.contains(uid) || Groups.contains(gid))
        return true;
    if (Groups.isEmpty())
        return false;
    // The user's other groups.
    passwd pw{}, *found = nullptr;
    QByteArray buf(16384, '\0');
    if (::getpwuid_r(uid, &pw, buf.data(), size_t(buf.size()), &found) != 0 || !found)
        return false;
    int count = 64;
    QList<gid_t> groups(count);
    // When the user has more than 64 groups, say 70, the call fails and sets count to 70; the
    // second call then has room for all.
    if (::getgrouplist(pw.pw_name, gid, groups.data(), &count) < 0) {
        groups.resize(count);
        if (::getgrouplist(pw.pw_name, gid, groups.data(), &count) < 0)
            return false;
    }
    // Runs to count and not to the list's size: the unused entries are 0 and would pass for
    // membership of group 0.
    for (int i = 0; i < count; ++i)
        if (Groups.contains(uint32_t(groups[i])))
            return true;
    return false;
}

TLocalDispatcher::TLocalDispatcher() : TBlockListener(QStringLiteral("TLocalDispatcher"))
{
    // Until SetAccess is called, only the user this process runs as is admitted. SetAccess
    // replaces the list, so that user must be in the new one to stay admitted.
    FAccess.Users = {uint32_t(::geteuid())};
}

// Close must run before this part of the object is gone, or its ListenerClosed and AdmitPeer would
// no longer be the ones called.
TLocalDispatcher::~TLocalDispatcher()
{
    Close();
    WaitFinished(-1);
}

void TLocalDispatcher::SetAccess(const TAccessList &access)
{
    // The accept thread reads the list under the same lock, so it can be changed while listening;
    // connections already admitted are not checked again.
    std::lock_guard lock(FAccessCS);
    FAccess = access;
}

void TLocalDispatcher::Open(const QString &path)
{
    const QByteArray native = path.toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Counted in encoded bytes, not characters, and one byte stays free for the ending zero: where
    // sun_path holds 108 bytes, 107 is the longest path.
    if (native.isEmpty() || size_t(native.size()) >= sizeof addr.sun_path)
        throw Exception(QStringLiteral("Socket path too long: %1").arg(path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw Exception(SocketErrorText(errno, "socket"));
    struct stat st{};
    // lstat does not follow links, so a symbolic link at this path counts as a foreign file and is
    // refused, even if it leads to a socket.
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            ::close(fd);
            throw Exception(QStringLiteral("%1 exists and is not a socket").arg(path));
        }
        // A socket nobody answers on is left over from a server that ended.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            ::close(fd);
            throw Exception(QStringLiteral("Another server is listening on %1").arg(path));
        }
        ::unlink(native.constData());
    }
    // Nobody can connect between bind and listen, so the mode is set in time.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        throw Exception(SocketErrorText(err, "bind"));
    }
    if (::chmod(native.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(native.constData());
        throw Exception(SocketErrorText(err, "listen"));
    }
    ::lstat(native.constData(), &st);
    // Remembered so that ListenerClosed can tell this file from one that another server later
    // creates under the same name.
    FInode = st.st_ino;
    FPath = path;
    StartListening(fd);
}

void TLocalDispatcher::Adopt(int fd)
{
    // Gives -1 when the query fails, which matches neither value expected below, so a bad
    // descriptor is refused by the same test.
    auto option = [fd](int name) {
        int value = 0;
        socklen_t len = sizeof value;
        return ::getsockopt(fd, SOL_SOCKET, name, &value, &len) == 0 ? value : -1;
    };
    sockaddr_un addr{};
    socklen_t alen = sizeof addr;
    if (option(SO_TYPE) != SOCK_STREAM || option(SO_ACCEPTCONN) != 1
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &alen) != 0 || addr.sun_family != AF_UNIX)
        throw Exception(QStringLiteral("Descriptor %1 handed over by the service manager is not a listening local socket")
                            .arg(fd));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // An unnamed socket leaves no bytes for the path, and a name starting with a zero byte has
    // string length 0; both give an empty Path.
    const qsizetype pathLen = qsizetype(alen) - qsizetype(offsetof(sockaddr_un, sun_path));
    FPath = pathLen > 0 ? QString::fromLocal8Bit(addr.sun_path, qstrnlen(addr.sun_path, size_t(pathLen))) : QString();
    FAdopted = true;
    StartListening(fd);
}

// The variables are read first and removed whatever the outcome, so a second call returns -1.
int TakeListenSocket()
{
    constexpr int FirstFd = 3; // the first descriptor of the protocol
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray fds = qgetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    bool okPid = false, okFds = false;
    const qint64 forPid = pid.toLongLong(&okPid);
    const int count = fds.toInt(&okFds);
    // LISTEN_PID must name this process: variables inherited from a parent describe the parent's
    // descriptors, and number 3 could be something else here.
    if (!okPid || !okFds || forPid != qint64(::getpid()) || count < 1)
        return -1;
    return FirstFd;
}

void TLocalDispatcher::ListenerClosed()
{
    if (FAdopted)
        return; // the manager's socket file: it listens on for the next start
    // Only our own socket file: another server may have taken the name since.
    const QByteArray native = FPath.toLocal8Bit();
    struct stat st{};
    if (!native.isEmpty() && ::lstat(native.constData(), &st) == 0 && st.st_ino == FInode)
        ::unlink(native.constData());
}

// Goes by the credentials the kernel recorded for the connection, not by anything the peer sends.
// The address stays empty, so only the total cap applies to local peers.
bool TLocalDispatcher::AdmitPeer(int fd, QString &peer, QString &)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        peer = QStringLiteral("local peer (no credentials)");
        return false;
    }
    peer = QStringLiteral("local pid %1 uid %2").arg(cred.pid).arg(cred.uid);
    std::lock_guard lock(FAccessCS);
    return FAccess.Admits(uint32_t(cred.uid), uint32_t(cred.gid));
}
