#include "testbench/pages/device/fmuDBSession.h"

TfmDBSession::TfmDBSession(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDBSession"));
    setWindowTitle(QStringLiteral("Контрольная лента"));
}
