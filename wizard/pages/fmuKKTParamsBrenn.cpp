#include "wizard/pages/fmuKKTParamsBrenn.h"

TfmKKTParamsBrenn::TfmKKTParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmKKTParamsBrenn"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Brenn)"));
}
