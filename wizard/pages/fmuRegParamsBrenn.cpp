#include "wizard/pages/fmuRegParamsBrenn.h"

TfmRegParamsBrenn::TfmRegParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRegParamsBrenn"));
    setWindowTitle(QStringLiteral("Параметры регистрации (Brenn)"));
}
