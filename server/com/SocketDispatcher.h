#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "server/com/DataBlockInterpreter.h"
#include "server/ports/Logger.h"

// What a listener lets a connection use: its idle time, the size of one
// block and the time to send it, and how many connections run at once, in
// all and from one address.
struct TListenerLimits
{
    static constexpr int DefMaxConnections = 64;
    static constexpr int DefMaxConnectionsPerPeer = 8;
    static constexpr int32_t DefMaxBlockSize = 1 << 20;
    static constexpr int DefIdleMinutes = 100;
    static constexpr int DefBlockSeconds = 30;

    int MaxConnections = DefMaxConnections;
    // 0: no cap. Counts the connections of one peer address (TCP only).
    int MaxConnectionsPerPeer = DefMaxConnectionsPerPeer;
    int32_t MaxBlockSize = DefMaxBlockSize;
    // 0: never idle out. Checked every IdleCheckMs between blocks.
    qint64 IdleLimitMs = qint64(DefIdleMinutes) * 60000;
    int IdleCheckMs = 60000;
    // From the first byte of a block to its last; 0: only the idle limit.
    qint64 BlockLimitMs = qint64(DefBlockSeconds) * 1000;
};

class TSocketDispatcherThread;

// A listening socket with one thread per connection; each connection has its
// own interpreter and objects. Nothing here waits for the window thread.
class TBlockListener
{
public:
    explicit TBlockListener(const QString &loggerName);
    virtual ~TBlockListener(); // Close, then waits for every connection to end
    TBlockListener(const TBlockListener &) = delete;
    TBlockListener &operator=(const TBlockListener &) = delete;

    // Before Open.
    void SetClasses(QList<TCreatableClass> classes) { FClasses = std::move(classes); }
    void SetLimits(const TListenerLimits &limits) { FLimits = limits; }
    TListenerLimits Limits() const { return FLimits; }

    bool Active() const { return FActive.load(); }
    // Stops listening (the socket is closed at once) and tells every
    // connection to end; returns without waiting for them.
    void Close();
    // Waits until every connection thread has ended, running pump between
    // short waits; false when timeoutMs passed first (timeoutMs < 0: no limit).
    bool WaitFinished(int timeoutMs, const std::function<void()> &pump = {});

    int ConnectionCount() const;
    // Objects of this listener's connections (also counted for the process).
    TObjectCounter &Objects() { return FObjects; }
    // Connections accepted, refused included (for tests of the refusals).
    int Accepted() const { return FAccepted.load(); }
    int Refused() const { return FRefused.load(); }

protected:
    // Takes a bound, listening socket and starts accepting.
    void StartListening(int fd);
    // Whether the peer may go on; peer gets its description for the log,
    // address the key its per-peer count goes by (empty: not counted).
    virtual bool AdmitPeer(int fd, QString &peer, QString &address) = 0;
    virtual void ListenerClosed() {}
    TLogger FLog;

private:
    friend class TSocketDispatcherThread;
    void AcceptLoop();
    void Serve(TSocketDispatcherThread *c);
    void Reap(bool all);

    QList<TCreatableClass> FClasses{ZelmoClass()};
    TListenerLimits FLimits;
    TObjectCounter FObjects{&TObjectCounter::Process()};
    std::atomic<bool> FActive{false};
    std::atomic<bool> FStopping{false};
    std::atomic<int> FAccepted{0};
    std::atomic<int> FRefused{0};
    int FListenFd = -1;
    int FStopPipe[2] = {-1, -1};
    std::thread FAcceptThread;

    mutable std::mutex FCS;
    std::condition_variable FChanged;
    std::list<std::unique_ptr<TSocketDispatcherThread>> FConnections;
};

// Allowed peers of the TCP listener: addresses and networks; empty lets
// every peer in.
class TPeerFilter
{
public:
    // Entries separated by ";", "," or blanks: "127.0.0.1", "10.0.0.0/8",
    // "::1", "fe80::/10". Entries that do not parse are listed in Invalid and
    // admit nobody.
    explicit TPeerFilter(const QString &text = QString());
    bool IsEmpty() const { return FEntries.isEmpty() && FInvalid.isEmpty(); }
    bool Admits(const QHostAddress &peer) const;
    QStringList Invalid() const { return FInvalid; }

private:
    QList<QPair<QHostAddress, int>> FEntries;
    QStringList FInvalid;
};

// The TCP listener of the automation calls.
class TSocketDispatcher : public TBlockListener
{
public:
    TSocketDispatcher();
    ~TSocketDispatcher() override;

    // The idle limit in minutes (0: none); the listener checks it once a minute.
    int Timeout() const { return int(Limits().IdleLimitMs / 60000); }
    void SetTimeout(int minutes);
    void SetPeers(const TPeerFilter &peers) { FPeers = peers; }
    // Listens on port of address (default: every local address). Raises the
    // socket error, with a hint for a privileged port, when that fails.
    void Open(int port, const QHostAddress &address = QHostAddress::Any);
    int Port() const { return FPort; }       // as asked
    int ListenPort() const { return FListenPort; } // as bound (differs for 0)

protected:
    bool AdmitPeer(int fd, QString &peer, QString &address) override;

private:
    TPeerFilter FPeers;
    int FPort = 0;
    int FListenPort = 0;
};

// Who may use the local socket: user and group numbers.
struct TAccessList
{
    QList<uint32_t> Users;
    QList<uint32_t> Groups;
    bool Admits(uint32_t uid, uint32_t gid) const;
};

// The local listener: a Unix-domain socket of mode 0600 whose peers are
// checked by their user.
class TLocalDispatcher : public TBlockListener
{
public:
    TLocalDispatcher();
    ~TLocalDispatcher() override;

    void SetAccess(const TAccessList &access);
    // Raises when the path is in use by a running server or cannot be bound.
    void Open(const QString &path);
    // Listens on a socket the service manager handed over; its file belongs
    // to the manager and stays when the listener closes. Raises unless fd is
    // a listening local stream socket.
    void Adopt(int fd);
    bool Adopted() const { return FAdopted; }
    QString Path() const { return FPath; }

protected:
    bool AdmitPeer(int fd, QString &peer, QString &address) override;
    void ListenerClosed() override;

private:
    mutable std::mutex FAccessCS;
    TAccessList FAccess;
    QString FPath;
    quint64 FInode = 0;
    bool FAdopted = false;
};

// Socket activation: the first listening socket the service manager passed
// (LISTEN_FDS for this process, LISTEN_PID), or -1 when none was. The
// variables are removed so that no child takes them for its own.
int TakeListenSocket();

// The socket error text of the platform: "Socket error: <text> (<errno>), on API '<call>'".
QString SocketErrorText(int err, const char *api);
