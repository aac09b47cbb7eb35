#pragma once

#include <QString>

// A text setting of the wizard (HKCU "\SOFTWARE\Ostrevan\Kelvo\Marovia"):
// Default when the key or the value is missing.
QString WizardSetting(const QString &Name, const QString &Default);
