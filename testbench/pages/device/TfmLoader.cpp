/*
 * Shows the loader version of the device in a field the user cannot edit. The constructor builds
 * one button and the field, and the click handler asks the driver and copies its answer into the
 * field.
 */
#include "testbench/pages/device/TfmLoader.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmLoader> Buttons[] = {
    {"btnReadLoaderVersion", "Прочитать версию загрузчика", "ReadLoaderVersion",
     &TfmLoader::btnReadLoaderVersionClick},
};

} // namespace

TfmLoader::TfmLoader(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmLoader"));
    setWindowTitle(QStringLiteral("Загрузчик"));

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    edtLoaderVersion = new QLineEdit(this);
    edtLoaderVersion->setObjectName(QStringLiteral("edtLoaderVersion"));
    edtLoaderVersion->setReadOnly(true);
    edtLoaderVersion->setMaxLength(100);
    grid->addWidget(edtLoaderVersion, 0, 1);
    AddButtonTable(this, grid, Buttons, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void TfmLoader::btnReadLoaderVersionClick()
{
    TDriver &d = Driver();
    // The code is checked first, and LoaderVersion is read only after the request that fills it.
    Check(d.ReadLoaderVersion());
    edtLoaderVersion->setText(d.LoaderVersion);
}
