/*
 * Keeps the driver's class entry in the local machine's registry, where a ProgID can be looked up
 * by class identifier.
 */
#include "kelvo/KelvoRegistration.h"

#include "platform/Registry.h"

QString KelvoClassID()
{
    return QStringLiteral("{6F3A1C52-8E47-4B0D-9C2A-51D7E3B04A16}");
}

QString KelvoProgID()
{
    return QStringLiteral("Kelvo.Driver");
}

namespace {
QString ProgIDKey(const QString &classID)
{
    return QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + classID + QStringLiteral("\\ProgID");
}
} // namespace

void RegisterKelvoClass()
{
    TRegistry reg(TRegistry::HKEY_LOCAL_MACHINE);
    const QString key = ProgIDKey(KelvoClassID());
    // A ProgID already present, even a different one, is left alone and the key is not opened for
    // writing.
    if (reg.OpenKeyReadOnly(key) && !reg.ReadString(QString(), QString()).isEmpty())
        return;
    // The key may be open read-only with an empty value, so it is closed before being opened again
    // for writing.
    reg.CloseKey();
    if (reg.OpenKey(key, true))
        reg.WriteString(QString(), KelvoProgID());
}

QString ReadClassProgID(const QString &classID)
{
    TRegistry reg(TRegistry::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(ProgIDKey(classID)))
        return QString();
    return reg.ReadString(QString(), QString());
}
