#include "testbench/pages/device/TfmReboot.h"

TfmReboot::TfmReboot(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmReboot"));
    setWindowTitle(QStringLiteral("Перезагрузка"));
}
