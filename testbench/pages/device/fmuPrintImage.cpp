#include "testbench/pages/device/fmuPrintImage.h"

TfmPrintImage::TfmPrintImage(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintImage"));
    setWindowTitle(QStringLiteral("Изображение"));
}
