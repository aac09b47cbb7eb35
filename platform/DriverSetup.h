#pragma once

#include <QString>

// Copies a device driver package, named by its INF file, into the system's
// driver store. This system has no such store: a USB DFU device is reached
// from user space (libusb and udev rules) with no driver installed, so the
// copy always fails and error holds the system's text for "not supported".
bool CopyDriverPackage(const QString &infPath, QString &error);
