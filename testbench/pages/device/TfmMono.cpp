#include "testbench/pages/device/TfmMono.h"

TfmMono::TfmMono(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmMono"));
    setWindowTitle(QStringLiteral("Токен ЛК"));
}
