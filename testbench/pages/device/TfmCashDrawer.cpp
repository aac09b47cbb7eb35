/*
 * Passes the drawer number from the spin box to the driver and has it open that drawer; the page
 * keeps nothing else.
 */
#include "testbench/pages/device/TfmCashDrawer.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "testbench/frame/ButtonTable.h"
#include "testbench/pages/device/SimplePageParts.h"

namespace {

const TButtonRow<TfmCashDrawer> Buttons[] = {
    {"btnOpenDrawer", "Открыть денежный ящик", nullptr, &TfmCashDrawer::btnOpenDrawerClick},
};

} // namespace

TfmCashDrawer::TfmCashDrawer(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashDrawer"));
    setWindowTitle(QStringLiteral("Денежный ящик"));

    seDrawer = UnboundedSpinEdit(this, "seDrawer");
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Номер денежного ящика:"), this), 0, 0);
    grid->addWidget(seDrawer, 0, 1);
    AddButtonTable(this, grid, Buttons, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
}

void TfmCashDrawer::btnOpenDrawerClick()
{
    // OpenDrawer takes no argument, so the number has to be in DrawerNumber before the call.
    Driver().DrawerNumber = seDrawer->value();
    Driver().OpenDrawer();
}
