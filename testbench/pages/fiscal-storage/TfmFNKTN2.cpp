#include "testbench/pages/fiscal-storage/TfmFNKTN2.h"

TfmFNKTN2::TfmFNKTN2(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNKTN2"));
    setWindowTitle(QStringLiteral("КТ 2"));
}
