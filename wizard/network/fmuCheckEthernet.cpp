/*
 * Gives the shared network check page its Ethernet name and caption.
 */
#include "wizard/network/fmuCheckEthernet.h"

TfmCheckEthernet::TfmCheckEthernet(QWidget *parent)
    : TfmCheckLAN(parent, "fmCheckEthernet", QStringLiteral("Проверка связи по Ethernet"))
{
}
