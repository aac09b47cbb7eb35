#include "testbench/pages/fiscal-storage/TfmServiceSorvel.h"

TfmServiceSorvel::TfmServiceSorvel(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmServiceSorvel"));
    setWindowTitle(QStringLiteral("Sorvel"));
}
