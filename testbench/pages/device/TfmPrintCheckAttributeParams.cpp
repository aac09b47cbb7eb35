#include "testbench/pages/device/TfmPrintCheckAttributeParams.h"

TfmPrintCheckAttributeParams::TfmPrintCheckAttributeParams(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintCheckAttributeParams"));
    setWindowTitle(QStringLiteral("Печать реквизитов"));
}
