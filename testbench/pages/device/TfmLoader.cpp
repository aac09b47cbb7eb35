#include "testbench/pages/device/TfmLoader.h"

TfmLoader::TfmLoader(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmLoader"));
    setWindowTitle(QStringLiteral("Загрузчик"));
}
