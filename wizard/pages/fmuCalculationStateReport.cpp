#include "wizard/pages/fmuCalculationStateReport.h"

TfmCalculationStateReport::TfmCalculationStateReport(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCalculationStateReport"));
    setWindowTitle(QStringLiteral("Отчет о текущем состоянии расчетов"));
}
