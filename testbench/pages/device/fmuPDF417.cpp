#include "testbench/pages/device/fmuPDF417.h"

TfmPDF417::TfmPDF417(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPDF417"));
    setWindowTitle(QStringLiteral("PDF417"));
}
