/*
 * Turns log calls into text lines and appends them to one file, moving it aside under a number
 * once it grows past a limit. A level method builds its text, WriteLine adds the header and line
 * end, and Write converts it, opens the file if needed, writes and then checks the size. One
 * recursive lock guards the settings and the handle, because Write holds it while OpenFile and
 * CloseFile take it again. A line that cannot be written is dropped without telling the caller.
 */
#include "shared/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "shared/CodePages.h"

namespace {

constexpr qint64 MegaByte = 1048576;

QString Pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    CloseFile();
}

QString TLogFile::GetTimeStamp()
{
    // Date and time come from one reading, so a line written at midnight cannot pair the old date
    // with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return Pad(d.day(), 2) + '.' + Pad(d.month(), 2) + '.' + Pad(d.year(), 4) + ' ' + Pad(t.hour(), 2) + ':'
        + Pad(t.minute(), 2) + ':' + Pad(t.second(), 2) + '.' + Pad(t.msec(), 3);
}

QString TLogFile::GetLineHeader()
{
    const long tid = syscall(SYS_gettid);
    return QStringLiteral("[%1] [%2] ").arg(GetTimeStamp(), Pad(tid, 8));
}

void TLogFile::Trace(const QString &data) { WriteLine(QStringLiteral("[TRACE] "), data); }
void TLogFile::Info(const QString &data) { WriteLine(QStringLiteral("[ INFO] "), data); }
void TLogFile::Error(const QString &data) { WriteLine(QStringLiteral("[ERROR] "), data); }
void TLogFile::Debug(const QString &data) { WriteLine(QStringLiteral("[DEBUG] "), data); }

void TLogFile::Error(const QString &data, const std::exception &e)
{
    const auto *ex = dynamic_cast<const ::Exception *>(&e);
    Error(data + ' ' + (ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
}

void TLogFile::Trace(const QString &data, const QVariantList &params) { Trace(data + ListText(params)); }
void TLogFile::Info(const QString &data, const QVariantList &params) { Info(data + ListText(params)); }
void TLogFile::Error(const QString &data, const QVariantList &params) { Error(data + ListText(params)); }
void TLogFile::Debug(const QString &data, const QVariantList &params) { Debug(data + ListText(params)); }

void TLogFile::Debug(const QString &data, const QVariant &result)
{
    Debug(data + '=' + ValueText(result));
}

void TLogFile::Debug(const QString &data, const QVariantList &params, const QVariant &result)
{
    Debug(data + ListText(params) + '=' + ValueText(result));
}

bool TLogFile::Enabled() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FEnabled;
}

void TLogFile::SetEnabled(bool value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (value != FEnabled) {
        FEnabled = value;
        // Disabling releases the file; the first Write after enabling opens it again.
        CloseFile();
    }
}

QString TLogFile::FileName() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FFileName;
}

void TLogFile::SetFileName(const QString &value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (value != FFileName) {
        // The old handle must go with the old name: OpenFile does nothing while a handle is open,
        // so lines would still reach the old file.
        CloseFile();
        FFileName = value;
    }
}

int TLogFile::MaxFileSize() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FMaxFileSize;
}

void TLogFile::SetMaxFileSize(int value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FMaxFileSize = value;
}

int TLogFile::MaxFileCount() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FMaxFileCount;
}

void TLogFile::SetMaxFileCount(int value)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FMaxFileCount = value;
}

QString TLogFile::ListText(const QVariantList &params)
{
    QStringList items;
    for (const QVariant &v : params)
        items << ValueText(v);
    return '(' + items.join(QStringLiteral(", ")) + ')';
}

QString TLogFile::ValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: {
        const QString s = value.toString();
        // An empty text logs as NULL, the same as an invalid value, so the log does not tell the
        // two apart.
        return s.isEmpty() ? QStringLiteral("NULL") : QuotedText(s);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::VoidStar:
        return QString::number(reinterpret_cast<quintptr>(value.value<void *>()));
    case QMetaType::QObjectStar:
        return QString::number(reinterpret_cast<quintptr>(value.value<QObject *>()));
    default:
        return value.toString();
    }
}

// Control characters are written as hex codes outside the quotes, so a value with line breaks
// stays on one log line: ab, CR, LF, cd becomes 'ab'#$0d#$0a'cd'. inQuotes tells whether a quoted
// run is open.
QString TLogFile::QuotedText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    QString result;
    bool inQuotes = false;
    for (QChar c : text) {
        if (c.unicode() >= 32) {
            if (!inQuotes) {
                result += '\'';
                inQuotes = true;
            }
            result += c;
        } else {
            if (inQuotes) {
                result += '\'';
                inQuotes = false;
            }
            result += QStringLiteral("#$%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    if (inQuotes)
        result += '\'';
    return result;
}

void TLogFile::WriteLine(const QString &mark, const QString &text)
{
    // The header (local time) is costly: skip it while nothing is written.
    if (!Enabled())
        return;
    Write(GetLineHeader() + mark + text + QStringLiteral("\r\n"));
}

void TLogFile::Write(const QString &text)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Checked again under the lock: another thread may have disabled the log since WriteLine
    // looked.
    if (!FEnabled)
        return;
    const QByteArray bytes = TextToAnsi(text);
    OpenFile();
    if (FHandle < 0)
        return;
    [[maybe_unused]] ssize_t n = ::write(FHandle, bytes.constData(), size_t(bytes.size()));
    // Tested after the write, so a file passes the limit by its last line before it is rotated.
    // The product is 64-bit because a limit of 2048 already gives 2147483648, one more than an int
    // holds.
    if (FMaxFileSize > 0) {
        struct stat st{};
        if (::fstat(FHandle, &st) == 0 && qint64(st.st_size) > qint64(FMaxFileSize) * MegaByte)
            RotateFiles();
    }
}

void TLogFile::OpenFile()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FHandle >= 0 || FFileName.isEmpty())
        return;
    const QString folder = QFileInfo(FFileName).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    const QByteArray path = QFile::encodeName(FFileName);
    // Without O_TRUNC an existing log is kept, and the seek below continues it at its end.
    // O_CLOEXEC keeps the handle from programs this one starts.
    FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FHandle >= 0)
        ::lseek(FHandle, 0, SEEK_END);
}

void TLogFile::CloseFile()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

// Runs with the lock held by Write. With a count of 3, 3.log is deleted, 2.log becomes 3.log,
// 1.log becomes 2.log, the current file becomes 1.log and a new one is opened.
void TLogFile::RotateFiles()
{
    const int n = FMaxFileCount;
    if (n <= 0)
        return;
    const QString base = FFileName + '.';
    QFile::remove(base + QString::number(n));
    QFile::remove(base + QString::number(n) + QStringLiteral(".log"));
    // From the highest number down, since QFile::rename refuses a target that exists: each name
    // must be free before the next file moves to it.
    for (int i = n - 1; i >= 1; --i) {
        const QString from = base + QString::number(i) + QStringLiteral(".log");
        if (QFile::exists(from))
            QFile::rename(from, base + QString::number(i + 1) + QStringLiteral(".log"));
    }
    CloseFile();
    QFile::rename(FFileName, base + QStringLiteral("1.log"));
    OpenFile();
}

namespace {
std::mutex GLogFileLock;
std::atomic<TLogFile *> GLogFile{nullptr};

// Declared after the lock and the pointer, so it is destroyed before them and FreeLogFile can
// still use both at exit.
struct TLogFileFinalizer
{
    ~TLogFileFinalizer() { FreeLogFile(); }
} GLogFileFinalizer;
} // namespace

TLogFile *GetLogFile()
{
    // Acquire pairs with the release store below: a thread that returns here without the lock sees
    // a fully built object.
    TLogFile *log = GLogFile.load(std::memory_order_acquire);
    if (log)
        return log;
    std::lock_guard<std::mutex> lock(GLogFileLock);
    log = GLogFile.load(std::memory_order_relaxed);
    if (!log) {
        log = new TLogFile;
        GLogFile.store(log, std::memory_order_release);
    }
    return log;
}

// No thread may still be using the old pointer. A later GetLogFile makes a new instance, disabled
// and without a file name.
void FreeLogFile()
{
    std::lock_guard<std::mutex> lock(GLogFileLock);
    delete GLogFile.exchange(nullptr);
}
