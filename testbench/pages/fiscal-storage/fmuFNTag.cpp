#include "testbench/pages/fiscal-storage/fmuFNTag.h"

TfmFNTag::TfmFNTag(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNTag"));
    setWindowTitle(QStringLiteral("Теги ОФД"));
}
