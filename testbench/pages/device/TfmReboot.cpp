/*
 * Builds a page with one button that calls RebootKKT through UncheckedOp, with no handler of its
 * own. The stretched row and column keep it in the top left corner.
 */
#include "testbench/pages/device/TfmReboot.h"

#include <QGridLayout>

#include "testbench/frame/ButtonTable.h"

namespace {

const TButtonRow<TfmReboot> Buttons[] = {
    {"btnReboot", "Перезагрузить ККТ", nullptr, UncheckedOp(&TKelvo::RebootKKT)},
};

} // namespace

TfmReboot::TfmReboot(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmReboot"));
    setWindowTitle(QStringLiteral("Перезагрузка"));

    auto *grid = new QGridLayout(this);
    AddButtonTable(this, grid, Buttons, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}
