#include "platform/DriverSetup.h"

#include <cerrno>
#include <cstring>

bool CopyDriverPackage(const QString &, QString &error)
{
    error = QString::fromLocal8Bit(std::strerror(ENOTSUP));
    return false;
}
