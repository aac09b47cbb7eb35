#include "testbench/pages/device/fmuCommand.h"

TfmCommand::TfmCommand(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCommand"));
    setWindowTitle(QStringLiteral("Команда"));
}
