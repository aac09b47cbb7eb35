/*
 * Registers the server under the classes key, keeps the list of users and groups that may use it,
 * and starts the local socket. Initialize drives it all: it loads the transport settings, reads
 * the start mode from the parameters, and either updates the registry and stops there or prepares
 * the dispatcher. Permissions travel through the registry as text such as "u:1000;g:50":
 * ResolvePrincipals produces the entries at registration, and InitializeSecurity reads them back
 * through ParseAccessList at a normal start. A changed Principals setting therefore reaches the
 * socket only after registering again.
 */
#include "server/com/untDcom.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/UserFolders.h"
#include "server/com/TCPServer.h"
#include "server/com/ZelmoLib.h"
#include "shared/VersionInfo.h"

namespace {

QString ClassPath(const QString &sub)
{
    return QString::fromLatin1(ClassesKey) + QLatin1Char('\\') + sub;
}

// Uses the effective user, so a process that runs under another identity names that one.
QString CurrentUserEntry()
{
    return QStringLiteral("u:%1").arg(uint32_t(::geteuid()));
}

// Accepts an unsigned decimal number and leaves out unchanged on failure, which lets callers fall
// back to a name lookup.
bool ParseNumber(const QString &text, uint32_t &out)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (ok)
        out = v;
    return ok;
}

void OpenOrFail(TRegistry &reg, const QString &path)
{
    if (!reg.OpenKey(path, true))
        throw Exception(QStringLiteral("Failed to create the registry key %1").arg(path));
}

// Closes the key again, so that one TRegistry can serve a series of unrelated paths.
void WriteDefault(TRegistry &reg, const QString &path, const QString &value)
{
    OpenOrFail(reg, path);
    reg.WriteString(QString(), value);
    reg.CloseKey();
}

} // namespace

QString TDcomFactory::ClassID()
{
    return QString::fromLatin1(ZelmoLib::CLSID_Zelmo);
}

QString TDcomFactory::ProgID()
{
    return QString::fromLatin1(ZelmoLib::ProgID);
}

QString TDcomFactory::Description()
{
    return QStringLiteral("%1 Object").arg(QLatin1String(ZelmoLib::ClassName));
}

// PerUser selects only the root; the paths below it are the same. Registering again overwrites the
// plain values, but the permission lists grow, see SetAppIDPermission.
void TDcomFactory::UpdateRegistry(bool Register, bool PerUser, const QString &ProgramPath)
{
    TRegistry reg(PerUser ? TRegistry::HKEY_CURRENT_USER : TRegistry::HKEY_LOCAL_MACHINE);
    const QString clsKey = ClassPath(QStringLiteral("CLSID\\") + ClassID());
    const QString appKey = ClassPath(QStringLiteral("AppID\\") + ClassID());
    const QString progKey = ClassPath(ProgID());
    if (!Register) {
        reg.DeleteKey(clsKey);
        reg.DeleteKey(progKey);
        reg.DeleteKey(appKey);
        return;
    }
    OpenOrFail(reg, clsKey);
    reg.WriteString(QString(), Description());
    reg.WriteString(QStringLiteral("AppID"), ClassID());
    reg.CloseKey();
    WriteDefault(reg, clsKey + QStringLiteral("\\LocalServer32"), ProgramPath);
    WriteDefault(reg, clsKey + QStringLiteral("\\ProgID"), ProgID());
    WriteDefault(reg, clsKey + QStringLiteral("\\Version"),
                 QStringLiteral("%1.%2").arg(ZelmoLib::VersionMajor).arg(ZelmoLib::VersionMinor));
    WriteDefault(reg, clsKey + QStringLiteral("\\TypeLib"), QString::fromLatin1(ZelmoLib::LIBID_ZelmoLib));
    WriteDefault(reg, progKey, Description());
    WriteDefault(reg, progKey + QStringLiteral("\\Clsid"), ClassID());
    // Has to come before the permissions: SetAppIDPermission opens this key without creating it
    // and would throw.
    WriteDefault(reg, appKey, Description());
    const QString principals = TransportSettings.Principals;
    for (const char *name : {"LaunchPermission", "AccessPermission"}) {
        // Each value has its own try, so a failure with one does not keep the other from being
        // written. An unknown name in Principals also ends up here and leaves the value as it was.
        try {
            SetAppIDPermission(reg.RootKey(), ClassID(), QString::fromLatin1(name), principals);
        } catch (const Exception &) {
            // Registration without the right to the key still ends normally.
        }
    }
}

// Turns "clerk, @staff;1001" into a "u:" entry with the number of clerk, a "g:" entry with the
// number of staff, and "u:1001". One unknown name fails the whole setting, so a partial list is
// not returned.
QStringList ResolvePrincipals(const QString &Setting)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    const QStringList items = Setting.split(separators, Qt::SkipEmptyParts);
    if (items.isEmpty())
        return {CurrentUserEntry()};
    QStringList entries;
    QByteArray buf(16384, '\0');
    for (const QString &item : items) {
        uint32_t id = 0;
        if (item.startsWith(QLatin1Char('@'))) {
            const QString name = item.mid(1);
            // Digits are taken as the number itself without asking the system whether such a group
            // exists; only other text is looked up.
            if (!ParseNumber(name, id)) {
                group gr{}, *found = nullptr;
                // The call also returns 0 when the group does not exist and reports that through a
                // null found, hence the two tests.
                if (::getgrnam_r(name.toLocal8Bit().constData(), &gr, buf.data(), size_t(buf.size()), &found) != 0
                    || !found)
                    throw Exception(QStringLiteral("Unknown group: %1").arg(name));
                id = gr.gr_gid;
            }
            entries.append(QStringLiteral("g:%1").arg(id));
        } else {
            if (!ParseNumber(item, id)) {
                passwd pw{}, *found = nullptr;
                if (::getpwnam_r(item.toLocal8Bit().constData(), &pw, buf.data(), size_t(buf.size()), &found) != 0
                    || !found)
                    throw Exception(QStringLiteral("Unknown user: %1").arg(item));
                id = pw.pw_uid;
            }
            entries.append(QStringLiteral("u:%1").arg(id));
        }
    }
    return entries;
}

void SetAppIDPermission(TRegistry::TRootKey Root, const QString &ClassID, const QString &ValueName,
                        const QString &Principals)
{
    TRegistry reg(Root);
    const QString path = ClassPath(QStringLiteral("AppID\\") + ClassID);
    if (!reg.OpenKey(path, false))
        throw Exception(QStringLiteral("Failed to open the registry key %1").arg(path));
    QStringList entries;
    // An existing list is extended, not replaced, so a name taken out of the setting keeps its
    // entry until unregistering deletes the key. Without a list it starts with the current user: a
    // first registration by user 1000 with no principals set writes "u:1000;u:1000".
    if (reg.GetDataType(ValueName) == rdString)
        entries = reg.ReadString(ValueName).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    else
        entries = {CurrentUserEntry()};
    // Appended even when equal entries exist, as each registration does.
    entries += ResolvePrincipals(Principals);
    reg.WriteString(ValueName, entries.join(QLatin1Char(';')));
}

// Entries that cannot be read are skipped and the rest still count: "u:1000; g:50;x:3" gives user
// 1000 and group 50.
TAccessList ParseAccessList(const QString &Entries)
{
    TAccessList list;
    for (const QString &e : Entries.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        uint32_t id = 0;
        const QString t = e.trimmed();
        // The shortest entry is a letter, a colon and one digit. The length is tested first
        // because t[1] must exist.
        if (t.size() < 3 || t[1] != QLatin1Char(':') || !ParseNumber(t.mid(2), id))
            continue;
        if (t[0] == QLatin1Char('u'))
            list.Users.append(id);
        else if (t[0] == QLatin1Char('g'))
            list.Groups.append(id);
    }
    return list;
}

TAccessList InitializeSecurity()
{
    const QString path = ClassPath(QStringLiteral("AppID\\") + TDcomFactory::ClassID());
    // The current user's registration comes before the machine's, and the first text value found
    // is used alone; the two are not merged. With neither, only the user running the server is
    // listed.
    for (TRegistry::TRootKey root : {TRegistry::HKEY_CURRENT_USER, TRegistry::HKEY_LOCAL_MACHINE}) {
        TRegistry reg(root);
        if (reg.OpenKeyReadOnly(path) && reg.GetDataType(QStringLiteral("AccessPermission")) == rdString)
            return ParseAccessList(reg.ReadString(QStringLiteral("AccessPermission")));
    }
    TAccessList own;
    own.Users = {uint32_t(::geteuid())};
    return own;
}

// Start

TComServer::TComServer() = default;

TComServer::~TComServer()
{
    // The counter belongs to the process and outlives this object. Its callback is removed before
    // the dispatcher goes, so that objects released along with it cannot ask the application to
    // quit.
    TObjectCounter::Process().SetOnZero({});
    FLocal.reset();
}

// Switches start with '/' or '-' and ignore case. Among the register and unregister switches the
// last one wins together with its PerUser: "/regserver -unregserverperuser" unregisters for the
// user. The automation switches count only while no other mode has been set, so they cannot cancel
// a registration.
TStartMode TComServer::ParseStartMode(const QStringList &Params, bool &PerUser)
{
    PerUser = false;
    TStartMode mode = smStandalone;
    for (const QString &p : Params) {
        if (p.size() < 2 || (p[0] != QLatin1Char('/') && p[0] != QLatin1Char('-')))
            continue;
        const QString s = p.mid(1).toUpper();
        if (s == QLatin1String("REGSERVER") || s == QLatin1String("REGSERVERPERUSER")) {
            mode = smRegServer;
            PerUser = s.endsWith(QLatin1String("PERUSER"));
        } else if (s == QLatin1String("UNREGSERVER") || s == QLatin1String("UNREGSERVERPERUSER")) {
            mode = smUnregServer;
            PerUser = s.endsWith(QLatin1String("PERUSER"));
        } else if ((s == QLatin1String("AUTOMATION") || s == QLatin1String("EMBEDDING")) && mode == smStandalone) {
            mode = smAutomation;
        }
    }
    return mode;
}

QString TComServer::LocalSocketPath()
{
    return GetUserRuntimePath() + QStringLiteral("/zelmo.sock");
}

// Returns false once a registration or its removal is done, in which case no dispatcher exists;
// true means the local socket has been set up.
bool TComServer::Initialize(const QStringList &Params, const QString &SocketPath)
{
    bool perUser = false;
    // Comes first because both branches use the settings: registration takes Principals, the
    // dispatcher takes the limits.
    TransportSettings.Load();
    FStartMode = ParseStartMode(Params, perUser);
    if (FStartMode == smRegServer || FStartMode == smUnregServer) {
        TDcomFactory().UpdateRegistry(FStartMode == smRegServer, perUser, GetModuleFileName());
        return false;
    }
    FLocal = std::make_unique<TLocalDispatcher>();
    // Access list and limits are in place before the socket is opened or adopted below, so they
    // already apply to the first client.
    FLocal->SetAccess(InitializeSecurity());
    FLocal->SetLimits(TransportSettings.Limits());
    if (StartedByCom()) {
        QObject *app = QCoreApplication::instance();
        // Only a server started on demand ends with its last object. The count may reach zero on a
        // connection's thread, so the quit is queued to the application's own thread and does not
        // run inside the release.
        TObjectCounter::Process().SetOnZero([app] {
            if (app)
                QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    // Launched on demand, the service manager listens and hands the socket over.
    if (const int fd = TakeListenSocket(); fd >= 0)
        FLocal->Adopt(fd);
    else
        FLocal->Open(SocketPath);
    return true;
}
