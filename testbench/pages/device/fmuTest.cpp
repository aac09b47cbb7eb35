#include "testbench/pages/device/fmuTest.h"

TfmTest::TfmTest(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTest"));
    setWindowTitle(QStringLiteral("Тест"));
}
