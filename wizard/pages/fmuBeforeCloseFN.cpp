#include "wizard/pages/fmuBeforeCloseFN.h"

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmBeforeCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
}
