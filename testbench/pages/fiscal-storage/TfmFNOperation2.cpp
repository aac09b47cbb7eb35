#include "testbench/pages/fiscal-storage/TfmFNOperation2.h"

TfmFNOperation2::TfmFNOperation2(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNOperation2"));
    setWindowTitle(QStringLiteral("Чек коррекции (ФФД 1.05)"));
}
