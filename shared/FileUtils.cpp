/*
 * File helpers with two ways of failing: the whole-file read and write throw, while the
 * settings-file and link readers return an empty result, so optional files need no exception
 * handling. The name helpers only work on text.
 */
#include "shared/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

QByteArray ReadFileData(const QString &FileName)
{
    QFile f(FileName);
    // A directory is caught before open is tried, so f has no error text yet and the reason is
    // supplied by hand.
    if (QFileInfo(FileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(FileName).isDir() ? QStringLiteral("Is a directory") : f.errorString();
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, reason));
    }
    QByteArray data = f.readAll();
    // readAll returns what it got before a failure; only the error state tells a cut read from a
    // short file.
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Stream read error"));
    return data;
}

void WriteFileData(const QString &FileName, const QByteArray &Data)
{
    // Data goes to a temporary file that commit renames over the target; leaving without commit
    // discards it.
    QSaveFile f(FileName);
    // Unbuffered, so that a short write (a full disk) is seen here and the
    // new file is dropped instead of replacing the old one half written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(Data) != Data.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, f.errorString()));
}

std::optional<QByteArray> ReadSmallFile(const QString &FileName, qint64 limit)
{
    const QFileInfo info(FileName);
    if (!info.exists())
        return std::nullopt;
    QFile f(FileName);
    // Not a plain file (a FIFO would block the read): as missing.
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s cannot be read as a settings file; it is ignored\n", qPrintable(FileName));
        return std::nullopt;
    }
    // Asking for one byte more than the limit tells a file of exactly 1048576 bytes from a larger
    // one without reading the rest.
    QByteArray data = f.read(limit + 1);
    if (data.size() > limit) {
        std::fprintf(stderr, "%s is larger than %lld bytes; it is ignored\n", qPrintable(FileName),
                     static_cast<long long>(limit));
        return std::nullopt;
    }
    return data;
}

QString ExtractFilePath(const QString &FileName)
{
    const qsizetype at = FileName.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : FileName.left(at + 1);
}

QString ReadLinkTarget(const QString &LinkName)
{
    const QByteArray name = QFile::encodeName(LinkName);
    std::vector<char> buf(256);
    for (;;) {
        // readlink adds no terminating zero, so the count n must set the length of the result.
        const ssize_t n = ::readlink(name.constData(), buf.data(), buf.size());
        if (n < 0)
            return QString();
        // A full buffer may mean a cut result: grow and ask again.
        if (size_t(n) < buf.size())
            return QFile::decodeName(QByteArray(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

// Drops characters without a substitute: "12/34" becomes "1234", and a text of nothing but such
// characters gives an empty name.
QString DeviceFileName(const QString &Text)
{
    QString name;
    name.reserve(Text.size());
    for (const QChar ch : Text)
        if (ch != QLatin1Char('/') && ch != QLatin1Char('\\') && !ch.isNonCharacter() && ch.category() != QChar::Other_Control)
            name += ch;
    return name;
}
