#include "testbench/pages/device/fmuPrintServer.h"

TfmPrintServer::TfmPrintServer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintServer"));
    setWindowTitle(QStringLiteral("Сервер печати"));
}
