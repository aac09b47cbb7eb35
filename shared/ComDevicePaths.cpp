/*
 * Translates COM numbers to device paths and back. ComDevicePath takes the first source that has
 * an answer, and ComNumberOfDevicePath collects candidates from the same sources, then confirms
 * each one through ComDevicePath. The mutex guards only the override map and is held just for the
 * access to it.
 */
#include "shared/ComDevicePaths.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include <mutex>

#include "platform/Registry.h"

const char *const ComDevicePathKey = "\\SOFTWARE\\Ostrevan\\Kelvo\\A4\\Params\\Ports";

namespace {

std::mutex GPathLock;
QHash<int, QString> GPathOverrides;

// "COM<n>" with n > 0, else -1.
int ComNumberOfName(const QString &name)
{
    // No leading zero is accepted, so a number has one name only, and nine digits always fit an
    // int.
    static const QRegularExpression re(QStringLiteral("^COM([1-9][0-9]{0,8})$"));
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

QString ComDevicePath(int comNumber)
{
    {
        std::lock_guard<std::mutex> lock(GPathLock);
        const auto it = GPathOverrides.constFind(comNumber);
        if (it != GPathOverrides.constEnd())
            return it.value();
    }
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(QString::fromLatin1(ComDevicePathKey))) {
        // An empty registry value counts as missing and leads to the default path.
        const QString path = reg.ReadString(QStringLiteral("COM") + QString::number(comNumber), QString());
        if (!path.isEmpty())
            return path;
    }
    return QStringLiteral("/dev/ttyS") + QString::number(comNumber - 1);
}

void SetComDevicePath(int comNumber, const QString &path)
{
    std::lock_guard<std::mutex> lock(GPathLock);
    if (path.isEmpty())
        GPathOverrides.remove(comNumber);
    else
        GPathOverrides.insert(comNumber, path);
}

int ComNumberOfDevicePath(const QString &path)
{
    if (path.isEmpty())
        return -1;
    // Every candidate is checked forward, so an override or a registry value
    // that moves a number elsewhere also takes the default path from it.
    QList<int> candidates;
    {
        // The lock ends with this block: ComDevicePath below takes the same mutex, which a thread
        // must not lock twice.
        std::lock_guard<std::mutex> lock(GPathLock);
        for (auto it = GPathOverrides.constBegin(); it != GPathOverrides.constEnd(); ++it)
            if (it.value() == path)
                candidates.append(it.key());
    }
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(QString::fromLatin1(ComDevicePathKey))) {
        for (const QString &name : reg.GetValueNames()) {
            const int n = ComNumberOfName(name);
            if (n > 0 && reg.ReadString(name, QString()) == path)
                candidates.append(n);
        }
    }
    static const QRegularExpression tty(QStringLiteral("^/dev/ttyS([0-9]{1,8})$"));
    if (const auto m = tty.match(path); m.hasMatch())
        candidates.append(m.captured(1).toInt() + 1);
    // Sorted so that the lowest number wins when several share a path, whatever the hash order.
    std::sort(candidates.begin(), candidates.end());
    // With COM1 overridden to /dev/ttyUSB0, the path /dev/ttyS0 still yields candidate 1, but the
    // forward check rejects it and the result is -1.
    for (int n : candidates)
        if (ComDevicePath(n) == path)
            return n;
    return -1;
}
