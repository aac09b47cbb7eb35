#include "wizard/network/fmuEthernetParams.h"

TfmEthernetParams::TfmEthernetParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));
}
