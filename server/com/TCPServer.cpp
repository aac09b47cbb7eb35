/*
 * Reads the transport settings from the registry and keeps one TCP dispatcher in line with the
 * wanted port and enabled state. Update is the entry point: it stops a dispatcher that no longer
 * fits, after asking the user if clients are connected, and Start then creates a new one, since a
 * closed dispatcher cannot be reopened. A dispatcher whose connections outlast the stop timeout
 * moves to FStopping, where Reap later removes it once they have ended.
 */
#include "server/com/TCPServer.h"

#include <QApplication>
#include <QWidget>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/BaseForm.h"

TTransportSettings TransportSettings;

// Defaults are set first and each is passed as the fallback of its read, so a missing key still
// leaves a complete set.
void TTransportSettings::Load()
{
    SetDefaults();
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(QString::fromLatin1(TransportSettingsKey)))
            return;
        // Each value on its own: a refused one keeps its default alone.
        AllowedPeers = reg.ReadString(QStringLiteral("AllowedPeers"), AllowedPeers);
        Principals = reg.ReadString(QStringLiteral("Principals"), Principals);
        const int connections = reg.ReadInteger(QStringLiteral("MaxConnections"), MaxConnections);
        // 0 is refused here because the listener would then turn every connection away; for the
        // per-peer cap below, 0 is valid and means no cap.
        if (connections > 0)
            MaxConnections = connections;
        else
            reg.ReportRefused(QStringLiteral("MaxConnections"), QStringLiteral("not above 0"));
        const int perPeer = reg.ReadInteger(QStringLiteral("MaxConnectionsPerPeer"), MaxConnectionsPerPeer);
        if (perPeer >= 0)
            MaxConnectionsPerPeer = perPeer;
        else
            reg.ReportRefused(QStringLiteral("MaxConnectionsPerPeer"), QStringLiteral("below 0"));
        const int blockTimeout = reg.ReadInteger(QStringLiteral("BlockTimeout"), BlockTimeout);
        if (blockTimeout > 0)
            BlockTimeout = blockTimeout;
        else
            reg.ReportRefused(QStringLiteral("BlockTimeout"), QStringLiteral("not above 0"));
        const int blockSize = reg.ReadInteger(QStringLiteral("MaxBlockSize"), MaxBlockSize);
        if (blockSize >= DataBlock::HeaderSize)
            MaxBlockSize = blockSize;
        else
            reg.ReportRefused(QStringLiteral("MaxBlockSize"), QStringLiteral("below the block header's size"));
    } catch (const Exception &) {
        // The key cannot be read: every value keeps its default.
    }
}

TListenerLimits TTransportSettings::Limits() const
{
    TListenerLimits l;
    l.MaxConnections = MaxConnections;
    l.MaxConnectionsPerPeer = MaxConnectionsPerPeer;
    l.MaxBlockSize = MaxBlockSize;
    // The setting is in seconds: 30 becomes 30000 ms. The idle limit is not set here and keeps its
    // default.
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
    // Destroys the dispatchers, and each destructor waits without a time limit for its
    // connections.
    FStopping.clear();
}

void TTCPServer::Reap()
{
    for (auto it = FStopping.begin(); it != FStopping.end();) {
        // A timeout of 0 only asks, so the caller is not held up by connections still running.
        if ((*it)->WaitFinished(0))
            it = FStopping.erase(it);
        else
            ++it;
    }
}

bool TTCPServer::Update()
{
    Reap();
    // A dispatcher whose Open failed is inactive, so with FEnabled set it does not match and is
    // replaced, which retries the port. A matching one is kept, and Start then does nothing.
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
    // Limits, peers and classes are handed over before Open, because Open starts the thread that
    // uses them.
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
    // Events are processed between the short waits, so the windows stay alive for up to
    // StopTimeoutMs.
    const bool ended = FServer->WaitFinished(StopTimeoutMs, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    // Moved away before the throw, which leaves FServer empty: the next Start can create a new
    // dispatcher while the old one winds down.
    if (!ended) {
        // Not listening any more; its connections end by themselves.
        FStopping.push_back(std::move(FServer));
        throw Exception(QStringLiteral("Истек таймаут. Не удается закрыть COM вызов"));
    }
    FServer.reset();
}
