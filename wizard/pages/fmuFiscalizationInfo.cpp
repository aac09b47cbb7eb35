#include "wizard/pages/fmuFiscalizationInfo.h"

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(QStringLiteral("Печать чека о фискализации"));
}
