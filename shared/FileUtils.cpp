#include "shared/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>
#include <vector>

QByteArray ReadFileData(const QString &FileName)
{
    QFile f(FileName);
    if (QFileInfo(FileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(FileName).isDir() ? QStringLiteral("Is a directory") : f.errorString();
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, reason));
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Stream read error"));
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
        const ssize_t n = ::readlink(name.constData(), buf.data(), buf.size());
        if (n < 0)
            return QString();
        // A full buffer may mean a cut result: grow and ask again.
        if (size_t(n) < buf.size())
            return QFile::decodeName(QByteArray(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}
