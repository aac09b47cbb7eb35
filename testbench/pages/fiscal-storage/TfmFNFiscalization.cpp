#include "testbench/pages/fiscal-storage/TfmFNFiscalization.h"

TfmFNFiscalization::TfmFNFiscalization(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNFiscalization"));
    setWindowTitle(QStringLiteral("Фискализация ФН"));
}
