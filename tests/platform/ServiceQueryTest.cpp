/*
 * Checks how a service name becomes a TServiceState: through a hook, with a bus that can't be
 * reached, through the plain mapping of systemd's two state strings, and against a fake manager on
 * a private D-Bus daemon. In the last case the daemon's address is handed to the query, which runs
 * on a worker thread while the test thread runs the event loop that lets the fake answer. The hook
 * and the bus address outlive a single query, so the fixture clears both after each test.
 */
#include "platform/ServiceQuery.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A unit of the fake service manager.
class FakeUnit : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString LoadState READ loadState)
    Q_PROPERTY(QString ActiveState READ activeState)
public:
    // The loaded flag is not a property and never reaches the bus; it only steers GetUnit. It is
    // separate from LoadState, so a unit can report "loaded" there and still be unknown to
    // GetUnit.
    FakeUnit(QString load, QString active, bool loaded)
        : FLoad(std::move(load)), FActive(std::move(active)), FLoaded(loaded) {}
    QString loadState() const { return FLoad; }
    QString activeState() const { return FActive; }
    bool loaded() const { return FLoaded; }

private:
    QString FLoad, FActive;
    bool FLoaded;
};

// The manager: GetUnit knows loaded units only, LoadUnit every one it has.
class FakeManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    QMap<QString, QString> paths; // unit name -> object path
    QMap<QString, FakeUnit *> units;

public slots:
    QDBusObjectPath GetUnit(const QString &name)
    {
        // contains() has to come first: operator[] on a missing name would insert a null unit,
        // which would then be dereferenced and would also shift the numbering in addUnit.
        if (!units.contains(name) || !units[name]->loaded()) {
            // Once an error reply is sent, QtDBus ignores the slot's return value, so the empty
            // path never reaches the caller.
            sendErrorReply("org.freedesktop.systemd1.NoSuchUnit", "Unit " + name + " not loaded.");
            return {};
        }
        return QDBusObjectPath(paths[name]);
    }
    QDBusObjectPath LoadUnit(const QString &name)
    {
        // The loaded flag is not looked at here. An unknown name gets an error, while a unit added
        // as "not-found" gets a path, so the two cases give the query different replies.
        if (!units.contains(name)) {
            sendErrorReply(QDBusError::AccessDenied, "denied");
            return {};
        }
        return QDBusObjectPath(paths[name]);
    }
};

// A private bus with the fake manager on it (skips when dbus-daemon is absent).
class FakeSystemd
{
public:
    // Each step needs the one before it: the daemon, its address, the connection, the bus name,
    // the manager object. A false from any of them makes the test skip instead of fail.
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return false;
        // With --nofork the daemon stays our direct child, so terminate() in the destructor
        // reaches it. The address is printed to descriptor 1, which QProcess captures.
        FDaemon.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!FDaemon.waitForStarted(5000))
            return false;
        // waitForReadyRead may return with half a line, so the loop asks for a whole one. qMax
        // keeps the wait at 1 ms or more if the time runs out between the check and the call.
        QDeadlineTimer deadline(5000);
        while (!FDaemon.canReadLine() && !deadline.hasExpired())
            FDaemon.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        address = QString::fromUtf8(FDaemon.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        // The name is how addUnit and the destructor get at this same connection later.
        QDBusConnection bus = QDBusConnection::connectToBus(address, "fake-systemd");
        if (!bus.isConnected() || !bus.registerService("org.freedesktop.systemd1"))
            return false;
        return bus.registerObject("/org/freedesktop/systemd1", &manager, QDBusConnection::ExportAllSlots);
    }
    // Call it after start(), since it looks up the connection by name. The path number is the
    // map's size before the insert: u0, then u1. Names must differ, because a repeated one doesn't
    // grow the map and the next unit would get a path already taken.
    void addUnit(const QString &name, const QString &load, const QString &active, bool loaded)
    {
        auto *unit = new FakeUnit(load, active, loaded);
        // The manager owns its units; the map holds plain pointers.
        unit->setParent(&manager);
        const QString path = "/org/freedesktop/systemd1/unit/u" + QString::number(manager.units.size());
        manager.units[name] = unit;
        manager.paths[name] = path;
        QDBusConnection("fake-systemd").registerObject(path, unit, QDBusConnection::ExportAllProperties);
    }
    // Leaves the bus before the daemon ends. The second wait collects a process that had to be
    // killed, and returns at once if the first wait already succeeded.
    ~FakeSystemd()
    {
        QDBusConnection::disconnectFromBus("fake-systemd");
        if (FDaemon.state() != QProcess::NotRunning) {
            FDaemon.terminate();
            if (!FDaemon.waitForFinished(3000))
                FDaemon.kill();
            FDaemon.waitForFinished(3000);
        }
    }

    QString address;
    FakeManager manager;

private:
    QProcess FDaemon;
};

// The query blocks on the bus while the fake answers on this thread's loop.
TServiceState queryServingEvents(const QString &name)
{
    // done is polled by one thread while the other writes it, so it is atomic. state can be plain
    // because it is read only after join().
    std::atomic<bool> done{false};
    TServiceState state = TServiceState::Paused;
    std::thread worker([&] {
        state = QueryServiceState(name);
        done = true;
    });
    // The deadline ends the polling, not the query. join() still waits for the worker, which holds
    // references to this function's locals.
    QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return state;
}

// QtDBus runs its own thread inside uninstrumented Qt and glib, and the
// private bus is a forked process: neither works under ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_TSAN() GTEST_SKIP() << "QtDBus under ThreadSanitizer"
#else
// A statement that does nothing, so the semicolon after the macro stays valid. GTEST_SKIP returns
// from the enclosing function, so the macro belongs directly in the test body.
#define SKIP_UNDER_TSAN() (void)0
#endif

class ServiceQueryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetServiceQueryHook({});
        SetServiceQueryBusAddress(QString());
    }
};

TEST_F(ServiceQueryTest, NoBusOrNoUnitIsNotInstalled)
{
    SKIP_UNDER_TSAN();
    EXPECT_EQ(QueryServiceState("platform-test-no-such-unit"), TServiceState::NotInstalled);
    // Path characters or an empty name must end as NotInstalled like any unknown service.
    EXPECT_EQ(QueryServiceState("../../etc/passwd"), TServiceState::NotInstalled);
    EXPECT_EQ(QueryServiceState(""), TServiceState::NotInstalled);
    SetServiceQueryBusAddress("unix:path=/nonexistent/platform-test-bus");
    EXPECT_EQ(QueryServiceState("Quessel"), TServiceState::NotInstalled);
}

TEST_F(ServiceQueryTest, HookAnswersFirstAndCanPassOn)
{
    SKIP_UNDER_TSAN();
    // With no bus to reach, Running can only have come from the hook, and a name the hook passes
    // on ends as NotInstalled.
    SetServiceQueryBusAddress("unix:path=/nonexistent/platform-test-bus");
    QStringList asked;
    SetServiceQueryHook([&](const QString &name) -> std::optional<TServiceState> {
        asked << name;
        if (name == "Quessel")
            return TServiceState::Running;
        return std::nullopt;
    });
    EXPECT_EQ(QueryServiceState("Quessel"), TServiceState::Running);
    EXPECT_EQ(QueryServiceState("Other"), TServiceState::NotInstalled);
    EXPECT_EQ(asked, (QStringList{"Quessel", "Other"}));
    // Setting a hook hands back the one it replaces. With an empty hook in place the same name now
    // goes to the dead bus.
    const ServiceQueryHook old = SetServiceQueryHook({});
    EXPECT_TRUE(bool(old));
    EXPECT_EQ(QueryServiceState("Quessel"), TServiceState::NotInstalled);
}

TEST_F(ServiceQueryTest, SystemdStatesMapToServiceStates)
{
    struct Case { const char *load, *active; TServiceState state; };
    // With "loaded", "masked" or "error" the active state decides; "not-found" or an empty load
    // state means NotInstalled, even though "not-found" comes with "inactive" here.
    const Case cases[] = {
        {"loaded", "active", TServiceState::Running},
        {"loaded", "reloading", TServiceState::Running},
        {"loaded", "inactive", TServiceState::Stopped},
        {"loaded", "failed", TServiceState::Stopped},
        {"loaded", "activating", TServiceState::StartPending},
        {"loaded", "deactivating", TServiceState::StopPending},
        {"masked", "inactive", TServiceState::Stopped},
        {"error", "inactive", TServiceState::Stopped},
        {"not-found", "inactive", TServiceState::NotInstalled},
        {"", "", TServiceState::NotInstalled},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceStateFromSystemd(c.load, c.active), c.state) << c.load << "/" << c.active;
}

TEST_F(ServiceQueryTest, AsksTheServiceManagerOverDBus)
{
    SKIP_UNDER_TSAN();
    FakeSystemd systemd;
    if (!systemd.start())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";
    // The units carry the ".service" suffix but the queries below leave it out, so the query has
    // to add it.
    systemd.addUnit("Quessel.service", "loaded", "active", true);
    systemd.addUnit("Idle.service", "loaded", "inactive", false); // only LoadUnit finds it
    systemd.addUnit("Starting.service", "loaded", "activating", true);
    systemd.addUnit("Gone.service", "not-found", "inactive", false);
    SetServiceQueryBusAddress(systemd.address);

    // A direct QueryServiceState call would block this thread, on which the fake has to answer.
    EXPECT_EQ(queryServingEvents("Quessel"), TServiceState::Running);
    EXPECT_EQ(queryServingEvents("Idle"), TServiceState::Stopped);
    EXPECT_EQ(queryServingEvents("Starting"), TServiceState::StartPending);
    EXPECT_EQ(queryServingEvents("Gone"), TServiceState::NotInstalled);
    EXPECT_EQ(queryServingEvents("Unknown"), TServiceState::NotInstalled);
}

} // namespace

#include "ServiceQueryTest.moc"
