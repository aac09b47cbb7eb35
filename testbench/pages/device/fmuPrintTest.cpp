#include "testbench/pages/device/fmuPrintTest.h"

TfmPrintTest::TfmPrintTest(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintTest"));
    setWindowTitle(QStringLiteral("Тесты"));
}
