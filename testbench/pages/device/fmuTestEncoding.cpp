#include "testbench/pages/device/fmuTestEncoding.h"

TfmTestEncoding::TfmTestEncoding(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTestEncoding"));
    setWindowTitle(QStringLiteral("Кодировки"));
}
