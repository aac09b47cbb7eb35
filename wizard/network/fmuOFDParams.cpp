#include "wizard/network/fmuOFDParams.h"

TfmOFDParams::TfmOFDParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));
}
