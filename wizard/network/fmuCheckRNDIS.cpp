#include "wizard/network/fmuCheckRNDIS.h"

TfmCheckRNDIS::TfmCheckRNDIS(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCheckRNDIS"));
    setWindowTitle(QStringLiteral("Проверка связи по RNDIS"));
}
