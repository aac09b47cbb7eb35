#include "testbench/pages/device/fmuReports.h"

TfmReports::TfmReports(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmReports"));
    setWindowTitle(QStringLiteral("Отчеты"));
}
