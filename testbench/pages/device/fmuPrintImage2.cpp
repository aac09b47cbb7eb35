#include "testbench/pages/device/fmuPrintImage2.h"

TfmPrintImage2::TfmPrintImage2(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintImage2"));
    setWindowTitle(QStringLiteral("Изображение из файла"));
}
