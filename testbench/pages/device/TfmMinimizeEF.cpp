/*
 * Sets the object name and window title of the page.
 */
#include "testbench/pages/device/TfmMinimizeEF.h"

TfmMinimizeEF::TfmMinimizeEF(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmMinimizeEF"));
    setWindowTitle(QStringLiteral("Минимизация ЭФ"));
}
