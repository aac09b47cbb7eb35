#include "testbench/pages/device/TfmSDCard.h"

TfmSDCard::TfmSDCard(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmSDCard"));
    setWindowTitle(QStringLiteral("SD-карта"));
}
