/*
 * Shows the text that belongs to an error code: the click handler puts the number into the
 * driver's ErrorCode, calls ReadErrorDescription and copies the ErrorDescription it leaves into a
 * read-only field.
 */
#include "testbench/pages/device/TfmCashCore.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "testbench/frame/ButtonTable.h"
#include "testbench/pages/device/SimplePageParts.h"

namespace {

// The button's object name is the one the page always had.
const TButtonRow<TfmCashCore> Buttons[] = {
    {"btnOpenDrawer", "Получить описание ошибки", nullptr, &TfmCashCore::btnOpenDrawerClick},
};

} // namespace

TfmCashCore::TfmCashCore(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmCashCore"));
    setWindowTitle(QStringLiteral("CashCore"));

    edtErrorCode = UnboundedSpinEdit(this, "edtErrorCode");
    edtErrorDescription = new QLineEdit(this);
    edtErrorDescription->setObjectName(QStringLiteral("edtErrorDescription"));
    edtErrorDescription->setReadOnly(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Код ошибки:"), this), 0, 0);
    grid->addWidget(edtErrorCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Описание:"), this), 1, 0);
    // Spans columns 1 and 2. Column 2 takes the stretch, so the description widens with the
    // window.
    grid->addWidget(edtErrorDescription, 1, 1, 1, 2);
    auto *buttons = new QGridLayout;
    AddButtonTable(this, buttons, Buttons, 1);
    grid->addLayout(buttons, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
}

void TfmCashCore::btnOpenDrawerClick()
{
    TDriver &d = Driver();
    d.ErrorCode = edtErrorCode->value();
    // The description is taken only after a zero result; on an error the field keeps what it
    // showed before.
    if (d.ReadErrorDescription() == 0)
        edtErrorDescription->setText(d.ErrorDescription);
}
