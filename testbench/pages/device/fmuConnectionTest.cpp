#include "testbench/pages/device/fmuConnectionTest.h"

TfmConnectionTest::TfmConnectionTest(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmConnectionTest"));
    setWindowTitle(QStringLiteral("Проверка связи"));
}
