#include "testbench/pages/fiscal-storage/fmuFNArchive.h"

TfmFNArchive::TfmFNArchive(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNArchive"));
    setWindowTitle(QStringLiteral("Архив ФН"));
}
