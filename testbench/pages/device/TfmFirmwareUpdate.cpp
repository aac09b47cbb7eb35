#include "testbench/pages/device/TfmFirmwareUpdate.h"

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFirmwareUpdate"));
    setWindowTitle(QStringLiteral("Прошивка"));
}
