#include "testbench/pages/fiscal-storage/fmuDB.h"

TfmDB::TfmDB(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDB"));
    setWindowTitle(QStringLiteral("БД чеков"));
}
