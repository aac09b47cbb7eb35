#include "platform/Registry.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <cstdio>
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

int rootIndex(TRegistry::TRootKey root)
{
    return root == TRegistry::HKEY_LOCAL_MACHINE ? 1 : 0;
}

// Lines of an INI file that cannot be a section, a comment or an entry.
QList<QByteArray> unparsedLines(const QByteArray &data)
{
    QList<QByteArray> bad;
    for (const QByteArray &raw : data.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']'))
            continue;
        const qsizetype eq = line.indexOf('=');
        bool plain = eq > 0;
        for (char c : line) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                plain = false;
        }
        if (!plain)
            bad << raw;
    }
    return bad;
}

// A file QSettings could not read whole: its good values are kept, the lines
// it could not parse go to "<file>.rejected", and the file is written clean,
// so that later saves are not refused for an old fault.
void cleanDamagedFileLocked(std::unique_ptr<RegistryFile> &f, const QString &path, QMutex &mutex)
{
    QByteArray data;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            data = in.read(256 << 20);
    }
    QList<QByteArray> bad = unparsedLines(data);
    QFile aside(path + ".rejected");
    if (aside.open(QIODevice::Append)) {
        aside.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        for (const QByteArray &line : bad)
            aside.write(line + '\n');
        aside.close();
    }
    std::fprintf(stderr, "Settings file %s: %lld line(s) could not be read and were set aside in %s.rejected\n",
                 qPrintable(path), static_cast<long long>(bad.size()), qPrintable(path));

    const QString cleanPath = path + ".clean";
    QFile::remove(cleanPath);
    {
        QSettings clean(cleanPath, QSettings::IniFormat);
        for (const QString &key : f->allKeys())
            clean.setValue(key, f->value(key));
        clean.sync();
        if (clean.status() != QSettings::NoError)
            return; // keep the damaged file and its object: nothing is lost
    }
    f.reset();
    if (::rename(QFile::encodeName(cleanPath).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(cleanPath);
    f = std::make_unique<RegistryFile>(path, mutex);
}

QSettings &fileLocked(TRegistry::TRootKey root)
{
    Store &s = store();
    auto &f = s.files[rootIndex(root)];
    if (!f) {
        const QString folder = folderLocked();
        if (!QDir(folder).exists()) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString name = root == TRegistry::HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE.ini" : "HKEY_CURRENT_USER.ini";
        f = std::make_unique<RegistryFile>(folder + "/" + name, s.mutex);
        // Sections are parsed when first used: parse them all now, so that
        // a damaged line shows here and not as a failure of a later save.
        f->allKeys();
        if (f->status() == QSettings::FormatError)
            cleanDamagedFileLocked(f, folder + "/" + name, s.mutex);
    }
    return *f;
}

// Writes on this thread inside a TRegistryBatch wait for its commit.
thread_local int tlsBatchDepth = 0;
thread_local bool tlsBatchPending[2] = {false, false};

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

// The stored value of the open key, if any.
std::optional<RawValue> lookup(TRegistry::TRootKey root, bool open, const QString &path, const QString &name)
{
    if (!open)
        return std::nullopt;
    QMutexLocker lock(&store().mutex);
    return readRawLocked(fileLocked(root), path, name);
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

// Another thread may be waiting in the object's deferred sync for the
// store's mutex: an object of another thread goes on that thread's loop.
void dropFileLocked(std::unique_ptr<RegistryFile> &f)
{
    if (f && f->thread() != QThread::currentThread())
        f.release()->deleteLater();
    else
        f.reset();
}

// QSettings keeps its first error for good: after a failed write the file
// object is dropped and the next access makes a new one, so later writes
// are judged on their own.
bool syncRootLocked(TRegistry::TRootKey root)
{
    auto &f = store().files[rootIndex(root)];
    if (!f)
        return true;
    f->sync();
    if (f->status() == QSettings::NoError)
        return true;
    dropFileLocked(f);
    return false;
}

bool syncLocked(QSettings &f)
{
    Store &s = store();
    for (int i = 0; i < 2; ++i) {
        if (s.files[i].get() == &f)
            return syncRootLocked(i ? TRegistry::HKEY_LOCAL_MACHINE : TRegistry::HKEY_CURRENT_USER);
    }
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
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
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
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
    if (!raw)
        return QString();
    if (raw->kind != 's')
        invalidType(name);
    return raw->data;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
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
    if (tlsBatchDepth > 0) {
        tlsBatchPending[rootIndex(root)] = true;
        return;
    }
    if (!syncLocked(f))
        setFailed(name);
}

bool looksSecret(const QString &name)
{
    static const QRegularExpression secret(QStringLiteral("password|secret|token|key"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

struct Refusals
{
    QMutex mutex;
    QSet<QString> reported;
    std::function<void(const QString &)> sink;
};

Refusals &refusals()
{
    static Refusals r;
    return r;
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

QString TRegistry::RefusalText(const QString &keyPath, const QString &name, const QString &value,
                               const QString &reason)
{
    QString shown = looksSecret(name) ? QStringLiteral("(hidden)") : value;
    if (shown.size() > 64)
        shown = shown.left(64) + QStringLiteral("...");
    shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?"));
    QString path = normalize(keyPath);
    path = path.isEmpty() ? QStringLiteral("\\") + name : QStringLiteral("\\") + path + QStringLiteral("\\") + name;
    return QStringLiteral("Setting %1 = %2 refused (%3); its default is used").arg(path, shown, reason);
}

void TRegistry::ReportRefused(const QString &keyPath, const QString &name, const QString &value,
                              const QString &reason)
{
    const QString text = RefusalText(keyPath, name, value, reason);
    std::function<void(const QString &)> sink;
    {
        Refusals &r = refusals();
        QMutexLocker lock(&r.mutex);
        const QString id = normalize(keyPath).toCaseFolded() + QLatin1Char('\\') + name.toCaseFolded();
        if (r.reported.contains(id))
            return;
        r.reported.insert(id);
        sink = r.sink;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (sink)
        sink(text);
}

void TRegistry::ReportRefused(const QString &name, const QString &reason) const
{
    ReportRefused(FCurrentPath, name, StoredText(name), reason);
}

void TRegistry::SetRefusalSink(std::function<void(const QString &)> sink)
{
    Refusals &r = refusals();
    QMutexLocker lock(&r.mutex);
    r.sink = std::move(sink);
}

QString TRegistry::StoredText(const QString &name) const
{
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
    if (!raw)
        return QStringLiteral("(missing)");
    switch (kindToType(raw->kind)) {
    case rdString: return QStringLiteral("text \"%1\"").arg(raw->data);
    case rdInteger: return QStringLiteral("integer %1").arg(raw->data);
    case rdBinary: return QStringLiteral("binary data of %1 bytes").arg(raw->data.size() / 2);
    default: return QStringLiteral("an entry of unknown kind");
    }
}

void TRegistry::RefuseStored(const QString &name, const QString &expected) const
{
    ReportRefused(name, expected);
}

int TRegistry::ReadInteger(const QString &name, int defValue) const
{
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
    if (!raw)
        return defValue;
    bool ok = false;
    const int value = raw->kind == 'i' ? raw->data.toInt(&ok) : 0;
    if (!ok) {
        RefuseStored(name, QStringLiteral("an integer expected"));
        return defValue;
    }
    return value;
}

QString TRegistry::ReadString(const QString &name, const QString &defValue) const
{
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
    if (!raw)
        return defValue;
    if (raw->kind != 's') {
        RefuseStored(name, QStringLiteral("text expected"));
        return defValue;
    }
    return raw->data;
}

QByteArray TRegistry::ReadBinaryData(const QString &name, const QByteArray &defValue) const
{
    const std::optional<RawValue> raw = lookup(FRootKey, FOpen, FCurrentPath, name);
    if (!raw)
        return defValue;
    if (raw->kind != 'b') {
        RefuseStored(name, QStringLiteral("binary data expected"));
        return defValue;
    }
    return QByteArray::fromHex(raw->data.toLatin1());
}

double TRegistry::ReadFloat(const QString &name, double defValue) const
{
    if (!ValueExists(name))
        return defValue;
    const QByteArray bytes = ReadBinaryData(name, QByteArray());
    if (bytes.size() != 8) {
        if (GetDataType(name) == rdBinary)
            RefuseStored(name, QStringLiteral("8 bytes expected"));
        return defValue;
    }
    return ReadFloat(name);
}

bool TRegistry::ReadBool(const QString &name, bool defValue) const
{
    return ReadInteger(name, defValue ? 1 : 0) != 0;
}

TRegistryBatch::TRegistryBatch()
{
    ++tlsBatchDepth;
}

TRegistryBatch::~TRegistryBatch()
{
    if (FDone)
        return;
    try {
        Commit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Settings not saved: %s\n", e.what());
    }
}

void TRegistryBatch::Try(const std::function<void()> &write)
{
    try {
        write();
    } catch (const ERegistryException &e) {
        FFailures << QString::fromUtf8(e.what());
        std::fprintf(stderr, "Settings: %s\n", e.what());
    }
}

void TRegistryBatch::Commit()
{
    if (FDone)
        return;
    FDone = true;
    if (--tlsBatchDepth > 0)
        return;
    bool ok = true;
    {
        QMutexLocker lock(&store().mutex);
        for (int i = 0; i < 2; ++i) {
            if (!tlsBatchPending[i])
                continue;
            tlsBatchPending[i] = false;
            if (!syncRootLocked(i ? TRegistry::HKEY_LOCAL_MACHINE : TRegistry::HKEY_CURRENT_USER))
                ok = false;
        }
    }
    if (!ok)
        throw ERegistryException(QStringLiteral("Failed to write the settings file"));
    if (!FFailures.isEmpty())
        throw ERegistryException(FFailures.first());
}
