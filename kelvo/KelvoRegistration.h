#pragma once

#include <QString>

// The class identifier of the stand-in, braced, and its ProgID.
QString KelvoClassID();
QString KelvoProgID();

// Writes the ProgID under the local machine's
// "SOFTWARE\Classes\CLSID\{...}\ProgID" when it is missing.
void RegisterKelvoClass();

// The default value of "SOFTWARE\Classes\CLSID\<classID>\ProgID" under the
// local machine, opened read-only; empty when the key does not open.
QString ReadClassProgID(const QString &classID);
