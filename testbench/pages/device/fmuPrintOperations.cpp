#include "testbench/pages/device/fmuPrintOperations.h"

TfmPrintOperations::TfmPrintOperations(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintOperations"));
    setWindowTitle(QStringLiteral("Операции"));
}
