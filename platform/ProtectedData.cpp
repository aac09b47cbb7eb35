#include "platform/ProtectedData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32);

struct KeyState
{
    QMutex mutex;
    QString path; // empty: the default
    bool loaded = false;
    unsigned char key[kKeySize] = {};
};

KeyState &state()
{
    static KeyState s;
    return s;
}

void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw Exception(QStringLiteral("The cryptography library cannot be initialised"));
}

QString keyPathLocked()
{
    KeyState &s = state();
    if (!s.path.isEmpty())
        return s.path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ostrevan/protect.key";
}

void forgetLocked()
{
    KeyState &s = state();
    sodium_memzero(s.key, sizeof s.key);
    s.loaded = false;
}

enum class KeyRead { Ok, Missing, Refused, Error };

// Only a regular file of exactly 32 bytes, owned by this user, mode 0600, is
// a key. Opened without following a link and without waiting (a FIFO would
// block open()), then checked on the descriptor itself.
KeyRead readKey(const QByteArray &path, unsigned char *key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return KeyRead::Missing;
        return errno == ELOOP || errno == ENXIO || errno == EWOULDBLOCK ? KeyRead::Refused : KeyRead::Error;
    }
    struct stat st{};
    KeyRead result = KeyRead::Refused;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0600
        && st.st_size == off_t(kKeySize)) {
        size_t got = 0;
        while (got < kKeySize) {
            const ssize_t n = ::read(fd, key + got, kKeySize - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        result = got == kKeySize ? KeyRead::Ok : KeyRead::Error;
    }
    ::close(fd);
    return result;
}

// Writes a new random key next to the final name and links it into place, so
// a concurrent process either wins (and we read its key) or loses cleanly.
bool createKey(const QString &path, unsigned char *key)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir))
            return false;
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray temp = QFile::encodeName(path + ".tmp-XXXXXX");
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    unsigned char fresh[kKeySize];
    randombytes_buf(fresh, sizeof fresh);
    bool ok = ::write(fd, fresh, sizeof fresh) == ssize_t(sizeof fresh) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        if (::link(temp.constData(), QFile::encodeName(path).constData()) == 0)
            std::copy(fresh, fresh + kKeySize, key);
        else
            ok = false;
    }
    sodium_memzero(fresh, sizeof fresh);
    ::unlink(temp.constData());
    return ok;
}

// Moves a refused key file aside, never deleting it: a backup restored with
// wide permissions can still be recovered by hand.
bool setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QString base = path + ".refused-" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmsszzz");
    // Never over an earlier refused key: two refusals within one millisecond
    // get names of their own.
    for (int n = 0; n < 1000; ++n) {
        const QByteArray to = QFile::encodeName(n == 0 ? base : base + "-" + QString::number(n));
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            // Closed to others, but only a regular file of its own: a link
            // is moved as it is and its target left alone.
            const int fd = ::open(to.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                struct stat st{};
                if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                    ::fchmod(fd, 0600);
                ::close(fd);
            }
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The key, loaded or (when create) made; false when none can be had.
bool keyLocked(bool create)
{
    KeyState &s = state();
    if (s.loaded)
        return true;
    const QString path = keyPathLocked();
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (readKey(native, s.key)) {
        case KeyRead::Ok:
            s.loaded = true;
            return true;
        case KeyRead::Error:
            return false;
        case KeyRead::Refused:
            if (!create || !setAside(path))
                return false;
            [[fallthrough]];
        case KeyRead::Missing:
            if (!create)
                return false;
            if (createKey(path, s.key)) {
                s.loaded = true;
                return true;
            }
            // Lost a race with another process: read its key.
            if (!QFileInfo::exists(path))
                return false;
            break;
        }
    }
    return false;
}

} // namespace

QByteArray ProtectData(const QByteArray &plain)
{
    ensureSodium();
    KeyState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!keyLocked(true))
        throw Exception(QStringLiteral("The protection key \"%1\" cannot be read or created").arg(keyPathLocked()));
    QByteArray out(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce, s.key);
    return out;
}

std::optional<QByteArray> UnprotectData(const QByteArray &blob)
{
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (blob.size() < overhead)
        return std::nullopt;
    ensureSodium();
    KeyState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!keyLocked(false))
        return std::nullopt;
    QByteArray plain(blob.size() - overhead, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(blob.size()) - crypto_secretbox_NONCEBYTES, nonce, s.key) != 0)
        return std::nullopt;
    return plain;
}

void SetProtectedDataKeyFile(const QString &path)
{
    KeyState &s = state();
    QMutexLocker lock(&s.mutex);
    forgetLocked();
    s.path = path;
}

QString ProtectedDataKeyFile()
{
    QMutexLocker lock(&state().mutex);
    return keyPathLocked();
}
