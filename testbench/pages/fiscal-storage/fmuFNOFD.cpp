#include "testbench/pages/fiscal-storage/fmuFNOFD.h"

TfmFNOFD::TfmFNOFD(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNOFD"));
    setWindowTitle(QStringLiteral("ОФД"));
}
