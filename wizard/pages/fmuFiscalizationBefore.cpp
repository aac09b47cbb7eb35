#include "wizard/pages/fmuFiscalizationBefore.h"

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));
}
