#include "platform/Registry.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// One file of a root. Every write is synced at once under the store's mutex;
// QSettings' own deferred sync (a posted event, handled on the creating
// thread) takes that mutex too, so it never runs beside a writer.
class RegistryFile : public QSettings
{
public:
    RegistryFile(const QString &path, QMutex &mutex) : QSettings(path, QSettings::IniFormat), FMutex(mutex) {}

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::UpdateRequest) {
            QMutexLocker lock(&FMutex);
            return QSettings::event(e);
        }
        return QSettings::event(e);
    }

private:
    QMutex &FMutex;
};

// Process-wide: one file object per root, shared by every TRegistry.
struct Store
{
    QMutex mutex;
    QString folder; // empty: the default
    std::unique_ptr<RegistryFile> files[2];
};

Store &store()
{
    static Store s;
    return s;
}

QString folderLocked()
{
    Store &s = store();
    if (!s.folder.isEmpty())
        return s.folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ostrevan/registry";
}

QSettings &fileLocked(TRegistry::TRootKey root)
{
    Store &s = store();
    auto &f = s.files[root == TRegistry::HKEY_LOCAL_MACHINE ? 1 : 0];
    if (!f) {
        const QString folder = folderLocked();
        if (!QDir(folder).exists()) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString name = root == TRegistry::HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE.ini" : "HKEY_CURRENT_USER.ini";
        f = std::make_unique<RegistryFile>(folder + "/" + name, s.mutex);
    }
    return *f;
}

// Only [A-Za-z0-9.-] pass QSettings' INI key escaping unchanged; everything
// else (and "_" itself) becomes "_XX" per UTF-8 byte.
QString encode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), "_~", '_'));
}

QString decode(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1(), '_'));
}

// "\A\\B\" -> "A\B"
QString normalize(const QString &path)
{
    const QStringList parts = path.split('\\', Qt::SkipEmptyParts);
    return parts.join('\\');
}

QString sectionOf(const QString &normalizedPath)
{
    return "k" + encode(normalizedPath.toCaseFolded());
}

QString entryOf(const QString &valueName)
{
    return "v" + encode(valueName.toCaseFolded());
}

const char kPathEntry[] = "path";

bool keyExistsLocked(QSettings &f, const QString &path)
{
    if (path.isEmpty())
        return true;
    return f.contains(sectionOf(path) + "/" + kPathEntry);
}

struct RawValue
{
    QChar kind;
    QString name;
    QString data;
};

std::optional<RawValue> readEntryLocked(QSettings &f, const QString &entry)
{
    const QVariant v = f.value(entry);
    if (!v.isValid())
        return std::nullopt;
    const QString s = v.toString();
    const qsizetype c1 = s.indexOf(':');
    const qsizetype c2 = c1 < 0 ? -1 : s.indexOf(':', c1 + 1);
    if (c1 != 1 || c2 < 0)
        return std::nullopt;
    return RawValue{s.at(0), decode(s.mid(2, c2 - 2)), s.mid(c2 + 1)};
}

std::optional<RawValue> readRawLocked(QSettings &f, const QString &path, const QString &name)
{
    return readEntryLocked(f, sectionOf(path) + "/" + entryOf(name));
}

TRegDataType kindToType(QChar kind)
{
    switch (kind.unicode()) {
    case 's': return rdString;
    case 'i': return rdInteger;
    case 'b': return rdBinary;
    default: return rdUnknown;
    }
}

[[noreturn]] void invalidType(const QString &name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void setFailed(const QString &name)
{
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

bool syncLocked(QSettings &f)
{
    f.sync();
    return f.status() == QSettings::NoError;
}

QByteArray doubleBytes(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(TRootKey root) : FRootKey(root) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetStorageFolder(const QString &folder)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    for (auto &f : s.files) {
        if (f)
            f->sync();
        f.reset();
    }
    s.folder = folder;
}

QString TRegistry::StorageFolder()
{
    QMutexLocker lock(&store().mutex);
    return folderLocked();
}

void TRegistry::SetRootKey(TRootKey root)
{
    CloseKey();
    FRootKey = root;
}

QString TRegistry::Resolve(const QString &path) const
{
    if (path.startsWith('\\') || !FOpen || FCurrentPath.isEmpty())
        return normalize(path);
    return normalize(FCurrentPath + "\\" + path);
}

bool TRegistry::OpenKey(const QString &path, bool canCreate)
{
    const QString full = Resolve(path);
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(FRootKey);
    if (!keyExistsLocked(f, full)) {
        if (!canCreate)
            return false;
        // Parents first, each keeping the case it was first created with.
        const QStringList parts = full.split('\\');
        QString sub;
        for (const QString &part : parts) {
            sub = sub.isEmpty() ? part : sub + "\\" + part;
            if (!keyExistsLocked(f, sub))
                f.setValue(sectionOf(sub) + "/" + kPathEntry, sub);
        }
        if (!syncLocked(f))
            return false;
    }
    FOpen = true;
    FReadOnly = false;
    FCurrentPath = full.isEmpty() ? QString() : f.value(sectionOf(full) + "/" + kPathEntry).toString();
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &path)
{
    if (!OpenKey(path, false))
        return false;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FReadOnly = false;
    FCurrentPath.clear();
}

bool TRegistry::KeyExists(const QString &path) const
{
    const QString full = Resolve(path);
    QMutexLocker lock(&store().mutex);
    return keyExistsLocked(fileLocked(FRootKey), full);
}

bool TRegistry::DeleteKey(const QString &path)
{
    const QString full = Resolve(path);
    if (full.isEmpty() || (FOpen && FReadOnly))
        return false;
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(FRootKey);
    if (!keyExistsLocked(f, full))
        return false;
    const QString folded = full.toCaseFolded() + "\\";
    const QString self = sectionOf(full);
    for (const QString &group : f.childGroups()) {
        if (group == self || (group.startsWith('k') && decode(group.mid(1)).startsWith(folded)))
            f.remove(group);
    }
    return syncLocked(f);
}

bool TRegistry::HasSubKeys() const
{
    return !GetKeyNames().isEmpty();
}

bool TRegistry::ValueExists(const QString &name) const
{
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    if (!FOpen)
        return rdUnknown;
    QMutexLocker lock(&store().mutex);
    const auto raw = readRawLocked(fileLocked(FRootKey), FCurrentPath, name);
    return raw ? kindToType(raw->kind) : rdUnknown;
}

int TRegistry::GetDataSize(const QString &name) const
{
    if (!FOpen)
        return -1;
    QMutexLocker lock(&store().mutex);
    const auto raw = readRawLocked(fileLocked(FRootKey), FCurrentPath, name);
    if (!raw)
        return -1;
    switch (kindToType(raw->kind)) {
    case rdString: return int((raw->data.size() + 1) * 2);
    case rdInteger: return 4;
    case rdBinary: return int(raw->data.size() / 2);
    default: return -1;
    }
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!FOpen || FReadOnly)
        return false;
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(FRootKey);
    const QString entry = sectionOf(FCurrentPath) + "/" + entryOf(name);
    if (!f.contains(entry))
        return false;
    f.remove(entry);
    return syncLocked(f);
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (!FOpen)
        return names;
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(FRootKey);
    f.beginGroup(sectionOf(FCurrentPath));
    const QStringList keys = f.childKeys();
    f.endGroup();
    for (const QString &key : keys) {
        if (!key.startsWith('v'))
            continue;
        if (const auto raw = readEntryLocked(f, sectionOf(FCurrentPath) + "/" + key))
            names << raw->name;
    }
    return names;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    if (!FOpen)
        return names;
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(FRootKey);
    const QString prefix = FCurrentPath.isEmpty() ? QString() : FCurrentPath.toCaseFolded() + "\\";
    for (const QString &group : f.childGroups()) {
        if (!group.startsWith('k') || group.size() == 1)
            continue;
        const QString folded = decode(group.mid(1));
        if (!folded.startsWith(prefix) || folded.indexOf('\\', prefix.size()) >= 0)
            continue;
        const QString path = f.value(group + "/" + kPathEntry).toString();
        if (!path.isEmpty())
            names << path.section('\\', -1);
    }
    return names;
}

int TRegistry::ReadInteger(const QString &name) const
{
    std::optional<RawValue> raw;
    if (FOpen) {
        QMutexLocker lock(&store().mutex);
        raw = readRawLocked(fileLocked(FRootKey), FCurrentPath, name);
    }
    if (!raw || raw->kind != 'i')
        invalidType(name);
    bool ok = false;
    const int value = raw->data.toInt(&ok);
    if (!ok)
        invalidType(name);
    return value;
}

QString TRegistry::ReadString(const QString &name) const
{
    std::optional<RawValue> raw;
    if (FOpen) {
        QMutexLocker lock(&store().mutex);
        raw = readRawLocked(fileLocked(FRootKey), FCurrentPath, name);
    }
    if (!raw)
        return QString();
    if (raw->kind != 's')
        invalidType(name);
    return raw->data;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    std::optional<RawValue> raw;
    if (FOpen) {
        QMutexLocker lock(&store().mutex);
        raw = readRawLocked(fileLocked(FRootKey), FCurrentPath, name);
    }
    if (!raw)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (raw->kind != 'b')
        invalidType(name);
    return QByteArray::fromHex(raw->data.toLatin1());
}

double TRegistry::ReadFloat(const QString &name) const
{
    if (GetDataType(name) != rdBinary)
        invalidType(name);
    const QByteArray bytes = ReadBinaryData(name);
    if (bytes.size() != 8)
        invalidType(name);
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double TRegistry::ReadDateTime(const QString &name) const
{
    return ReadFloat(name);
}

bool TRegistry::ReadBool(const QString &name) const
{
    return ReadInteger(name) != 0;
}

namespace {

void writeRaw(TRegistry::TRootKey root, bool open, bool readOnly, const QString &path, const QString &name, char kind,
              const QString &data)
{
    if (!open || readOnly)
        setFailed(name);
    QMutexLocker lock(&store().mutex);
    QSettings &f = fileLocked(root);
    // A key deleted while open takes no more values.
    if (!keyExistsLocked(f, path))
        setFailed(name);
    f.setValue(sectionOf(path) + "/" + entryOf(name), QString(QChar(kind)) + ":" + encode(name) + ":" + data);
    if (!syncLocked(f))
        setFailed(name);
}

} // namespace

void TRegistry::WriteInteger(const QString &name, int value)
{
    writeRaw(FRootKey, FOpen, FReadOnly, FCurrentPath, name, 'i', QString::number(value));
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    writeRaw(FRootKey, FOpen, FReadOnly, FCurrentPath, name, 's', value);
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    writeRaw(FRootKey, FOpen, FReadOnly, FCurrentPath, name, 'b', QString::fromLatin1(value.toHex()));
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    WriteBinaryData(name, doubleBytes(value));
}

void TRegistry::WriteDateTime(const QString &name, double value)
{
    WriteFloat(name, value);
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}
