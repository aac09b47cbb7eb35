#include "testbench/pages/device/TfmFont.h"

TfmFont::TfmFont(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFont"));
    setWindowTitle(QStringLiteral("Шрифты"));
}
