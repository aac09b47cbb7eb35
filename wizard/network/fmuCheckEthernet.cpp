#include "wizard/network/fmuCheckEthernet.h"

TfmCheckEthernet::TfmCheckEthernet(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCheckEthernet"));
    setWindowTitle(QStringLiteral("Проверка связи по Ethernet"));
}
