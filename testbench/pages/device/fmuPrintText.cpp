#include "testbench/pages/device/fmuPrintText.h"

TfmPrintText::TfmPrintText(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintText"));
    setWindowTitle(QStringLiteral("Текст"));
}
