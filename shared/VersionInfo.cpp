/*
 * Reports the version compiled into the program and the path and folder of its executable. The
 * path comes from the name set for tests, else from the system's link to the running file, else
 * from Qt; the folder is cut from that same answer, so it follows the test name too.
 */
#include "shared/VersionInfo.h"

#include <QCoreApplication>

#include "shared/FileUtils.h"

// Given by shared/CMakeLists.txt from the project version.
#ifndef SUITE_VERSION_MAJOR
#define SUITE_VERSION_MAJOR 0
// Only the major number is tested above, so the build must define all four together.
#define SUITE_VERSION_MINOR 0
#define SUITE_VERSION_RELEASE 0
#define SUITE_VERSION_BUILD 0
#endif

TModuleVersion GetFileVersionInfo()
{
    TModuleVersion v;
    v.Major = SUITE_VERSION_MAJOR;
    v.Minor = SUITE_VERSION_MINOR;
    v.Release = SUITE_VERSION_RELEASE;
    v.Build = SUITE_VERSION_BUILD;
    return v;
}

QString ModuleVersionToStr(const TModuleVersion &Version)
{
    return QStringLiteral("%1.%2.%3.%4").arg(Version.Major).arg(Version.Minor).arg(Version.Release).arg(Version.Build);
}

QString GetFileVersionInfoStr()
{
    return ModuleVersionToStr(GetFileVersionInfo());
}

QString GetModuleVersion()
{
    return GetFileVersionInfoStr();
}

namespace {

QString &TestModuleFileName()
{
    // Created on first use, so it is ready however early a caller asks.
    static QString name;
    return name;
}

} // namespace

void SetModuleFileNameForTests(const QString &fileName)
{
    TestModuleFileName() = fileName;
}

QString GetModuleFileName()
{
    if (!TestModuleFileName().isEmpty())
        return TestModuleFileName();
    const QString path = ReadLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!path.isEmpty())
        return path;
    return QCoreApplication::applicationFilePath();
}

QString GetModFileName()
{
    return GetModuleFileName();
}

QString GetModFilePath()
{
    return ExtractFilePath(GetModFileName());
}
