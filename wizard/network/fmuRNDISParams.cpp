#include "wizard/network/fmuRNDISParams.h"

TfmRNDISParams::TfmRNDISParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));
}
