#include "testbench/pages/device/TfmWriteSerial.h"

TfmWriteSerial::TfmWriteSerial(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmWriteSerial"));
    setWindowTitle(QStringLiteral("Программирование"));
}
