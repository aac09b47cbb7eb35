#pragma once

#include <QHostAddress>
#include <QString>

#include <list>
#include <memory>

#include "server/com/SocketDispatcher.h"

// Settings of the transports that the server's settings record does not
// hold: who may connect and how much one connection may ask for. Read from
// "\SOFTWARE\Ostrevan\Kelvo\A4\Transport" of the current user at every start.
struct TTransportSettings
{
    QString AllowedPeers;          // addresses and networks; empty: every peer
    int MaxConnections = TListenerLimits::DefMaxConnections;
    int MaxConnectionsPerPeer = TListenerLimits::DefMaxConnectionsPerPeer; // 0: no cap
    int MaxBlockSize = TListenerLimits::DefMaxBlockSize;
    int BlockTimeout = TListenerLimits::DefBlockSeconds; // seconds from a block's first byte to its last
    // The users and groups that may start and call the server through the
    // local socket: user names or numbers, groups as "@name" or "@number";
    // empty: the user who registers the server.
    QString Principals;

    void SetDefaults() { *this = TTransportSettings(); }
    void Load();
    TListenerLimits Limits() const;
};

extern TTransportSettings TransportSettings;
inline constexpr const char *TransportSettingsKey = "\\SOFTWARE\\Ostrevan\\Kelvo\\A4\\Transport";

// The TCP socket server: listens on Port while Enabled, once Update has
// brought it in line. Runs on the window thread.
class TTCPServer
{
public:
    static constexpr int StopTimeoutMs = 1000;
    static constexpr int IdleTimeoutMinutes = 100;

    TTCPServer();
    ~TTCPServer();
    TTCPServer(const TTCPServer &) = delete;
    TTCPServer &operator=(const TTCPServer &) = delete;

    int Port() const { return FPort; }
    void SetPort(int Value) { FPort = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

    // Taken by the next Start.
    TListenerLimits Limits;
    TPeerFilter Peers;
    QHostAddress Address = QHostAddress::Any;
    QList<TCreatableClass> Classes{ZelmoClass()};

    // False when the user declined to drop connected clients; nothing
    // changed then. May raise the socket error of Start or the timeout of Stop.
    bool Update();
    bool StopWithConfirm();
    void Start();
    // The listening socket is closed whatever happens; raises only when
    // connections did not end within StopTimeoutMs.
    void Stop();

    bool Active() const { return FServer && FServer->Active(); }
    int ConnectionCount() const { return FServer ? FServer->ConnectionCount() : 0; }
    TSocketDispatcher *Dispatcher() const { return FServer.get(); }

private:
    void Reap();

    int FPort = 211;
    bool FEnabled = false;
    std::unique_ptr<TSocketDispatcher> FServer;
    // Stopped dispatchers whose connections were still ending.
    std::list<std::unique_ptr<TSocketDispatcher>> FStopping;
};
