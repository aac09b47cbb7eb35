#include "testbench/pages/device/TfmTable.h"

TfmTable::TfmTable(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTable"));
    setWindowTitle(QStringLiteral("Таблицы"));
}
