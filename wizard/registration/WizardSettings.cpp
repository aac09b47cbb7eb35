/*
 * Reads the wizard's text settings from the current user's registry, opening the key read-only on
 * every call.
 */
#include "wizard/registration/WizardSettings.h"

#include "platform/Registry.h"

QString WizardSetting(const QString &Name, const QString &Default)
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Ostrevan\\Kelvo\\Marovia")))
        return reg.ReadString(Name, Default);
    return Default;
}
