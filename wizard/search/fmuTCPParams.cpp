#include "wizard/search/fmuTCPParams.h"

TfmTCPParams::TfmTCPParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));
}
