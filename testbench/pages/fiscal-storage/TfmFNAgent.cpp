#include "testbench/pages/fiscal-storage/TfmFNAgent.h"

TfmFNAgent::TfmFNAgent(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNAgent"));
    setWindowTitle(QStringLiteral("Агент"));
}
