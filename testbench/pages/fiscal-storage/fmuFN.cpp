#include "testbench/pages/fiscal-storage/fmuFN.h"

TfmFN::TfmFN(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(QStringLiteral("Состояние ФН"));
}
