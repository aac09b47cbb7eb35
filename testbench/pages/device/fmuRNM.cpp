#include "testbench/pages/device/fmuRNM.h"

TfmRNM::TfmRNM(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmRNM"));
    setWindowTitle(QStringLiteral("РНМ"));
}
