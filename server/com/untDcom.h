#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/Registry.h"
#include "server/com/SocketDispatcher.h"

// Registration of the server's class and who may start and call it. The
// class entries go under "SOFTWARE\Classes" of the local machine, or of the
// current user for the per-user switches; the AppID key beside them carries
// the launch and access permissions: entries "u:<uid>" and "g:<gid>"
// separated by ";".
class TDcomFactory
{
public:
    static QString ClassID();
    static QString ProgID();
    static QString Description();

    // Writes or removes the class entries and the AppID key. Raises when the
    // class entries cannot be written; a failed permission update is ignored.
    void UpdateRegistry(bool Register, bool PerUser, const QString &ProgramPath);
};

// The "SOFTWARE\Classes" path of the class keys.
inline constexpr const char *ClassesKey = "\\SOFTWARE\\Classes";

// The launch-and-access setting resolved to entries; raises for a user or
// group that does not exist. Empty setting: the current user.
QStringList ResolvePrincipals(const QString &Setting);

// Appends the setting's principals to one permission value of the AppID key
// (a missing value starts with the current user).
void SetAppIDPermission(TRegistry::TRootKey Root, const QString &ClassID, const QString &ValueName,
                        const QString &Principals);

// Entries as written by SetAppIDPermission.
TAccessList ParseAccessList(const QString &Entries);

// The callers the local socket admits: the AppID's access permission of the
// current user's classes, else of the machine's; without one, only the
// user running the server.
TAccessList InitializeSecurity();

// How the program was started.
enum TStartMode { smStandalone, smAutomation, smRegServer, smUnregServer };

// The start of the server's local side: the registration switches, and the
// local socket that stands for the class factory.
class TComServer
{
public:
    TComServer();
    ~TComServer();

    // REGSERVER, UNREGSERVER, REGSERVERPERUSER, UNREGSERVERPERUSER,
    // AUTOMATION, EMBEDDING, after "/" or "-", any case.
    static TStartMode ParseStartMode(const QStringList &Params, bool &PerUser);
    // The socket in the user's runtime folder.
    static QString LocalSocketPath();

    // False: a registration switch did its work and the program ends. Raises
    // on failures of the registration or of the socket. A socket handed over
    // by the service manager (socket activation) is taken instead of
    // SocketPath.
    bool Initialize(const QStringList &Params, const QString &SocketPath = LocalSocketPath());

    TStartMode StartMode() const { return FStartMode; }
    // Started for a client: ends when its last object is released.
    bool StartedByCom() const { return FStartMode == smAutomation; }
    TLocalDispatcher *Local() const { return FLocal.get(); }

private:
    TStartMode FStartMode = smStandalone;
    std::unique_ptr<TLocalDispatcher> FLocal;
};
