#include "server/com/TCPServer.h"

#include <QApplication>
#include <QWidget>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/BaseForm.h"

TTransportSettings TransportSettings;

void TTransportSettings::Load()
{
    SetDefaults();
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(TransportSettingsKey)))
            return;
        if (reg.ValueExists(QStringLiteral("AllowedPeers")))
            AllowedPeers = reg.ReadString(QStringLiteral("AllowedPeers"));
        if (reg.ValueExists(QStringLiteral("Principals")))
            Principals = reg.ReadString(QStringLiteral("Principals"));
        if (reg.ValueExists(QStringLiteral("MaxConnections"))) {
            const int v = reg.ReadInteger(QStringLiteral("MaxConnections"));
            if (v > 0)
                MaxConnections = v;
        }
        if (reg.ValueExists(QStringLiteral("MaxConnectionsPerPeer"))) {
            const int v = reg.ReadInteger(QStringLiteral("MaxConnectionsPerPeer"));
            if (v >= 0)
                MaxConnectionsPerPeer = v;
        }
        if (reg.ValueExists(QStringLiteral("BlockTimeout"))) {
            const int v = reg.ReadInteger(QStringLiteral("BlockTimeout"));
            if (v > 0)
                BlockTimeout = v;
        }
        if (reg.ValueExists(QStringLiteral("MaxBlockSize"))) {
            const int v = reg.ReadInteger(QStringLiteral("MaxBlockSize"));
            if (v >= DataBlock::HeaderSize)
                MaxBlockSize = v;
        }
    } catch (const Exception &) {
        // A value of another kind: the rest keep their defaults.
    }
}

TListenerLimits TTransportSettings::Limits() const
{
    TListenerLimits l;
    l.MaxConnections = MaxConnections;
    l.MaxConnectionsPerPeer = MaxConnectionsPerPeer;
    l.MaxBlockSize = MaxBlockSize;
    l.BlockLimitMs = qint64(BlockTimeout) * 1000;
    return l;
}

TTCPServer::TTCPServer() = default;

TTCPServer::~TTCPServer()
{
    try {
        Stop();
    } catch (const Exception &) {
    }
    // At exit the connections are waited for, however long their last
    // device exchange takes.
    if (FServer)
        FStopping.push_back(std::move(FServer));
    FStopping.clear();
}

void TTCPServer::Reap()
{
    for (auto it = FStopping.begin(); it != FStopping.end();) {
        if ((*it)->WaitFinished(0))
            it = FStopping.erase(it);
        else
            ++it;
    }
}

bool TTCPServer::Update()
{
    Reap();
    if (!(FServer && FServer->Port() == FPort && FServer->Active() == FEnabled)) {
        if (!StopWithConfirm())
            return false;
    }
    if (FEnabled)
        Start();
    return true;
}

bool TTCPServer::StopWithConfirm()
{
    if (!FServer)
        return true;
    if (FServer->ConnectionCount() == 0) {
        Stop();
        return true;
    }
    const int answer = MessageBox(QApplication::activeWindow(),
                                  QStringLiteral("К серверу подключены клиенты и они будут отключены.\r\nВы уверены ?"),
                                  ApplicationTitle(), MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES)
        return false;
    Stop();
    return true;
}

void TTCPServer::Start()
{
    if (FServer)
        return;
    FServer = std::make_unique<TSocketDispatcher>();
    FServer->SetLimits(Limits);
    FServer->SetPeers(Peers);
    FServer->SetClasses(Classes);
    // A failed open leaves the dispatcher in place, inactive, until the next Update.
    FServer->Open(FPort, Address);
}

void TTCPServer::Stop()
{
    Reap();
    if (!FServer)
        return;
    FServer->Close();
    const bool ended = FServer->WaitFinished(StopTimeoutMs, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    if (!ended) {
        // Not listening any more; its connections end by themselves.
        FStopping.push_back(std::move(FServer));
        throw Exception(QStringLiteral("Истек таймаут. Не удается закрыть COM вызов"));
    }
    FServer.reset();
}
