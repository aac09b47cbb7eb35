/*
 * Builds three buttons that each run one TKelvo method through UncheckedOp; the page has no
 * handlers and keeps no state.
 */
#include "testbench/pages/device/TfmResetSettings.h"

#include <QGridLayout>
#include <QLabel>

#include "testbench/frame/ButtonTable.h"

namespace {

const TButtonRow<TfmResetSettings> Buttons[] = {
    {"btnResetSummary", "Общее гашение", nullptr, UncheckedOp(&TKelvo::ResetSummary)},
    {"btnResetSettings", "Технологическое обнуление", nullptr, UncheckedOp(&TKelvo::ResetSettings)},
    {"btnInitEEPROM", "Инициализировать EEPROM", nullptr, UncheckedOp(&TKelvo::InitEEPROM)},
};

} // namespace

TfmResetSettings::TfmResetSettings(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmResetSettings"));
    setWindowTitle(QStringLiteral("Обнуление"));

    auto *grid = new QGridLayout(this);
    // Row 2 is the third button's row, so the remark stands beside the EEPROM button; moving that
    // button in the table means moving the label too.
    grid->addWidget(new QLabel(QStringLiteral("(для Белорусского ФР)"), this), 2, 1);
    AddButtonTable(this, grid, Buttons, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}
