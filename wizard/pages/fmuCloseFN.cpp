#include "wizard/pages/fmuCloseFN.h"

TfmCloseFN::TfmCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
}
