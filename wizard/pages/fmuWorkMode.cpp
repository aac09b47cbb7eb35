#include "wizard/pages/fmuWorkMode.h"

TfmWorkMode::TfmWorkMode(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(QStringLiteral("Тип налогообложения и режим работы ККТ"));
}
