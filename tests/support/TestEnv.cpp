/*
 * Creates an owner-only sub-folder of the given root for each listed environment variable, points
 * the variable at it, and keeps the root for later callers.
 */
#include "support/TestEnv.h"

#include <QDir>

namespace {
QString g_root;
}

namespace TestEnv {

void redirectFolders(const QString &root)
{
    g_root = root;
    const char *vars[][2] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"XDG_DATA_DIRS", "common-data"},
    };
    for (auto &v : vars) {
        const QString path = root + "/" + v[1];
        QDir().mkpath(path);
        // The XDG specification demands owner-only access for XDG_RUNTIME_DIR; the others get the
        // same.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(v[0], path.toLocal8Bit());
    }
}

QString root()
{
    return g_root;
}

} // namespace TestEnv
