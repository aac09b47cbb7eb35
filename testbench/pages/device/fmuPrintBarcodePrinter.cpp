#include "testbench/pages/device/fmuPrintBarcodePrinter.h"

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBarcodePrinter"));
    setWindowTitle(QStringLiteral("Штрихкод 2"));
}
