#include "testbench/pages/device/TfmAuthKey.h"

TfmAuthKey::TfmAuthKey(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmAuthKey"));
    setWindowTitle(QStringLiteral("Авторизация"));
}
