#pragma once

#include <QString>
#include <cstdint>

// Version and file of the running program. The version is the one the build
// gives the suite (the CMake project version); all zeros when it is unknown.

struct TModuleVersion
{
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};

TModuleVersion GetFileVersionInfo();
// "%d.%d.%d.%d" of Major, Minor, Release, Build, e.g. "4.13.0.594".
QString GetFileVersionInfoStr();
// The same text as GetFileVersionInfoStr.
QString GetModuleVersion();
// "%d.%d.%d.%d" of any version.
QString ModuleVersionToStr(const TModuleVersion &Version);

// The full path of the program's executable, however long.
QString GetModuleFileName();
// Tests: GetModuleFileName answers fileName from now on (empty: the real one
// again), so files beside the program can live in a temp folder.
void SetModuleFileNameForTests(const QString &fileName);
QString GetModFileName();
// The folder of GetModFileName with one trailing '/'.
QString GetModFilePath();
