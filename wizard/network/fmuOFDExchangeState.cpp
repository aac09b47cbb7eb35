#include "wizard/network/fmuOFDExchangeState.h"

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(QStringLiteral("Проверка отправки данных в ОФД"));
}
