#include "testbench/pages/fiscal-storage/TfmFNKTN.h"

TfmFNKTN::TfmFNKTN(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNKTN"));
    setWindowTitle(QStringLiteral("КТ"));
}
