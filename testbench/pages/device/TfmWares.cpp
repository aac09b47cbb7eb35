#include "testbench/pages/device/TfmWares.h"

TfmWares::TfmWares(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmWares"));
    setWindowTitle(QStringLiteral("Товары"));
}
