/*
 * Works out the per-user, common and runtime folders from Qt's standard locations and the
 * environment. The runtime path is the one that may touch the disk: its fallbacks go through
 * privateFolder.
 */
#include "platform/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withoutSlash(QString path)
{
    // The size test keeps the root "/" whole.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// A folder only this user may enter: made 0700 when missing, tightened when
// it is the user's own; false when it is someone else's or not a folder.
bool privateFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    // mkdir fails when a parent is missing; mkpath then makes the chain with default permissions,
    // hence the chmod after it.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        if (!QDir().mkpath(path))
            return false;
        ::chmod(p.constData(), 0700);
    }
    struct stat st{};
    // lstat does not follow a symbolic link, so a link at this path fails the folder test.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 covers the group and other bits: 0755 is tightened, 0700 is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString GetUserAppDataPath()
{
    return withoutSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetCommonAppDataPath()
{
    const QString user = GetUserAppDataPath();
    for (const QString &location : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // The list also holds the user's own folder, which is skipped, as are relative entries.
        const QString path = withoutSlash(location);
        if (path != user && QDir::isAbsolutePath(path))
            return path;
    }
    return QStringLiteral("/usr/local/share");
}

QString GetUserRuntimePath()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return withoutSlash(xdg);
    const QString temp = withoutSlash(QDir::tempPath()) + "/runtime-" + QString::number(::getuid());
    if (privateFolder(temp))
        return temp;
    const QString cache = withoutSlash(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) + "/runtime";
    QDir().mkpath(withoutSlash(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
    privateFolder(cache);
    return cache;
}
