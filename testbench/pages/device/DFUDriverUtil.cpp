/*
 * Picks a driver package by system kind and hands its INF file to the platform's installer.
 * IsWindowsXP is a constant -1 here, so InstallDFUDriver takes the default case and installs
 * nothing.
 */
#include "testbench/pages/device/DFUDriverUtil.h"

#include <QFileInfo>

#include "platform/DriverSetup.h"
#include "platform/Exceptions.h"
#include "shared/VersionInfo.h"

int IsWindowsXP()
{
    return -1;
}

void InstallDFUDriver()
{
    switch (IsWindowsXP()) {
    case 0: InstallDriver(GetModFilePath() + QStringLiteral("DFU/Driver/xp32/lpc-composite89-dfu.inf")); break;
    case 1: InstallDriver(GetModFilePath() + QStringLiteral("DFU/Driver/new/lpc-composite89-dfu.inf")); break;
    default: break;
    }
}

void InstallDriver(const QString &path)
{
    // Checked first so that a missing file is reported with its path and not with the installer's
    // error text.
    if (!QFileInfo::exists(path))
        throw Exception(QStringLiteral("File not found: ") + path);
    QString error;
    if (!CopyDriverPackage(path, error))
        throw Exception(QStringLiteral("Error driver install: ") + error);
}
