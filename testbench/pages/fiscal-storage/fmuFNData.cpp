#include "testbench/pages/fiscal-storage/fmuFNData.h"

TfmFNData::TfmFNData(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNData"));
    setWindowTitle(QStringLiteral("Данные"));
}
