/*
 * Finds out the state of a systemd unit by blocking D-Bus calls to the service manager.
 * QueryServiceState copies the hook and the bus address under g_mutex, lets the hook answer first
 * and otherwise calls querySystemd. That checks the name, resolves the unit's object path, reads
 * two properties and has ServiceStateFromSystemd map them. A failure to connect or to find the
 * unit ends as NotInstalled.
 */
#include "platform/ServiceQuery.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Guards g_hook and g_busAddress. Held only to copy or replace them, not while the hook or a bus
// call runs.
QMutex g_mutex;
ServiceQueryHook g_hook;
QString g_busAddress;

const char kService[] = "org.freedesktop.systemd1";
const char kManagerPath[] = "/org/freedesktop/systemd1";
const char kManager[] = "org.freedesktop.systemd1.Manager";
const char kUnit[] = "org.freedesktop.systemd1.Unit";
// Limit for each single call; one query makes up to four.
constexpr int kTimeoutMs = 3000;

QDBusConnection connectBus(const QString &address)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // Qt hands back the existing connection when a name is already in use, so each private
    // connection gets its own number.
    static QAtomicInt counter;
    const QString name = QStringLiteral("service-query-%1").arg(counter.fetchAndAddRelaxed(1));
    return QDBusConnection::connectToBus(address, name);
}

QString unitProperty(QDBusConnection &bus, const QString &unitPath, const QString &property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, unitPath, "org.freedesktop.DBus.Properties", "Get");
    call << QString::fromLatin1(kUnit) << property;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    // An error or a timeout gives "", which the mapping turns into NotInstalled for LoadState and
    // Stopped for ActiveState.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

std::optional<QString> unitPath(QDBusConnection &bus, const QString &unit)
{
    // GetUnit knows loaded units only; LoadUnit also finds an installed one
    // that nothing has started yet.
    for (const char *method : {"GetUnit", "LoadUnit"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
        call << unit;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return reply.arguments().first().value<QDBusObjectPath>().path();
    }
    return std::nullopt;
}

TServiceState querySystemd(const QString &name, const QString &address)
{
    // The backslash is allowed because systemd escapes unit names with it; "/" and spaces are not.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9:_.\\\\@-]{1,200}$"));
    if (!valid.match(name).hasMatch())
        return TServiceState::NotInstalled;
    QDBusConnection bus = connectBus(address);
    TServiceState state = TServiceState::NotInstalled;
    if (bus.isConnected()) {
        if (const auto path = unitPath(bus, name + ".service"); path && !path->isEmpty())
            state = ServiceStateFromSystemd(unitProperty(bus, *path, "LoadState"), unitProperty(bus, *path, "ActiveState"));
    }
    // Only a private connection is closed; the system bus connection is shared by the whole
    // process.
    if (!address.isEmpty())
        QDBusConnection::disconnectFromBus(bus.name());
    return state;
}

} // namespace

TServiceState ServiceStateFromSystemd(const QString &loadState, const QString &activeState)
{
    // Tested before ActiveState, because LoadUnit also gives a path for a unit that does not
    // exist, and that unit reports "inactive".
    if (loadState.isEmpty() || loadState == QLatin1String("not-found"))
        return TServiceState::NotInstalled;
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading")
        || activeState == QLatin1String("refreshing"))
        return TServiceState::Running;
    if (activeState == QLatin1String("activating"))
        return TServiceState::StartPending;
    if (activeState == QLatin1String("deactivating"))
        return TServiceState::StopPending;
    // "inactive" and "failed" both end here.
    return TServiceState::Stopped;
}

TServiceState QueryServiceState(const QString &name)
{
    // Working on copies lets the hook itself call the setters without a deadlock.
    ServiceQueryHook hook;
    QString address;
    {
        QMutexLocker lock(&g_mutex);
        hook = g_hook;
        address = g_busAddress;
    }
    if (hook) {
        if (const auto answer = hook(name))
            return *answer;
    }
    return querySystemd(name, address);
}

ServiceQueryHook SetServiceQueryHook(ServiceQueryHook hook)
{
    QMutexLocker lock(&g_mutex);
    std::swap(g_hook, hook);
    return hook;
}

void SetServiceQueryBusAddress(const QString &address)
{
    QMutexLocker lock(&g_mutex);
    g_busAddress = address;
}
