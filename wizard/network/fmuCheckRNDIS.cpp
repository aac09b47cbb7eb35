/*
 * Gives the shared network check page its RNDIS name and caption.
 */
#include "wizard/network/fmuCheckRNDIS.h"

TfmCheckRNDIS::TfmCheckRNDIS(QWidget *parent)
    : TfmCheckLAN(parent, "fmCheckRNDIS", QStringLiteral("Проверка связи по RNDIS"))
{
}
