#include "testbench/pages/device/TfmPresenter.h"

TfmPresenter::TfmPresenter(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPresenter"));
    setWindowTitle(QStringLiteral("Презентер"));
}
