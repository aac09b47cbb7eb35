#pragma once

#include <QString>

// Installs the device's USB (DFU) driver from the INF files beside the program.

// 0 for the oldest system kind (its own driver package), 1 for newer ones,
// -1 where no package applies. This system is not Windows: always -1.
int IsWindowsXP();
// Installs the package IsWindowsXP chooses; does nothing for -1.
void InstallDFUDriver();
// Installs one package: "File not found: <path>" when it is missing, else
// "Error driver install: <system text>" when the system refuses it.
void InstallDriver(const QString &path);
