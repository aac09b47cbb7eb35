#include "wizard/network/fmuSelectNetType.h"

TfmSelectNetType::TfmSelectNetType(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
}
