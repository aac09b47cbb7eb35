#include "testbench/pages/device/fmuPrintBarcode.h"

TfmPrintBarcode::TfmPrintBarcode(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintBarcode"));
    setWindowTitle(QStringLiteral("Штрихкод"));
}
