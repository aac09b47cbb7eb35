#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/Exceptions.h"

// A file that cannot be opened: "Cannot open file \"<name>\". <reason>".
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// A file that was opened but could not be read to its end.
class EReadError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be created or written: "Cannot create file \"<name>\". <reason>".
class EFCreateError : public Exception
{
public:
    using Exception::Exception;
};

// The whole content of the file, opened read-only; empty for an empty file.
QByteArray ReadFileData(const QString &FileName);

// Replaces the file with Data in one step: a failed write leaves an older
// file whole and raises EFCreateError.
void WriteFileData(const QString &FileName, const QByteArray &Data);

// A small settings file (locale.ini and the like): its content when it is a
// regular file of at most limit bytes; nothing when it is missing, and
// nothing with a message on stderr when it is larger or not a plain file.
constexpr qint64 SmallFileLimit = 1024 * 1024;
std::optional<QByteArray> ReadSmallFile(const QString &FileName, qint64 limit = SmallFileLimit);

// The folder part of FileName with a trailing '/' ("/a/b.txt" -> "/a/",
// "/prog" -> "/"); empty when FileName has no folder.
QString ExtractFilePath(const QString &FileName);

// The whole target of a symbolic link, however long; empty when it is none.
QString ReadLinkTarget(const QString &LinkName);

// A file name proposed from device data (a serial number, a code): path
// separators and control characters removed.
QString DeviceFileName(const QString &Text);
