#include "testbench/pages/fiscal-storage/TfmFNCheckAttributes.h"

TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNCheckAttributes"));
    setWindowTitle(QStringLiteral("Атрибуты чека"));
}
