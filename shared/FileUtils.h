#pragma once

#include <QByteArray>
#include <QString>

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

// The whole content of the file, opened read-only; empty for an empty file.
QByteArray ReadFileData(const QString &FileName);

// The folder part of FileName with a trailing '/' ("/a/b.txt" -> "/a/",
// "/prog" -> "/"); empty when FileName has no folder.
QString ExtractFilePath(const QString &FileName);

// The whole target of a symbolic link, however long; empty when it is none.
QString ReadLinkTarget(const QString &LinkName);
