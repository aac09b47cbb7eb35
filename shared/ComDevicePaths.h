#pragma once

#include <QString>

// The computer's serial ports by COM number: an override set by
// SetComDevicePath, else the registry value "COM<n>" under ComDevicePathKey
// (current user), else "/dev/ttyS" + (n - 1).
QString ComDevicePath(int comNumber);
// Overrides the path of one COM number; an empty path removes the override.
void SetComDevicePath(int comNumber, const QString &path);
// The COM number the same rule gives a device path, -1 when it names none.
int ComNumberOfDevicePath(const QString &path);

extern const char *const ComDevicePathKey;
