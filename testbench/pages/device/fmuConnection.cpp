#include "testbench/pages/device/fmuConnection.h"

TfmConnection::TfmConnection(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmConnection"));
    setWindowTitle(QStringLiteral("Связь"));
}
