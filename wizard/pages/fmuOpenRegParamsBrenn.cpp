#include "wizard/pages/fmuOpenRegParamsBrenn.h"

TfmOpenRegParamsBrenn::TfmOpenRegParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsBrenn"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Brenn)"));
}
