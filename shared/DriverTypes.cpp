/*
 * Builds the folder path step by step and makes sure it exists on each call; mkpath accepts
 * existing folders.
 */
#include "shared/DriverTypes.h"

#include <QDir>

#include "platform/UserFolders.h"

QString GetUserVelkorPath()
{
    QString path = GetUserAppDataPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("Ostrevan");
    QDir().mkpath(path);
    path += QStringLiteral("/Kelvo");
    QDir().mkpath(path);
    return path;
}
