#include "testbench/pages/fiscal-storage/TfmFNOperation.h"

TfmFNOperation::TfmFNOperation(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNOperation"));
    setWindowTitle(QStringLiteral("Операции ФН"));
}
