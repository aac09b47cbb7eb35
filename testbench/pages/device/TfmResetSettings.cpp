#include "testbench/pages/device/TfmResetSettings.h"

TfmResetSettings::TfmResetSettings(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmResetSettings"));
    setWindowTitle(QStringLiteral("Обнуление"));
}
