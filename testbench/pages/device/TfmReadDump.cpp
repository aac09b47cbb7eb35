#include "testbench/pages/device/TfmReadDump.h"

TfmReadDump::TfmReadDump(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmReadDump"));
    setWindowTitle(QStringLiteral("Дамп"));
}
