/*
 * Lets the user generate a token and see it. One button calls the driver, and the handler puts the
 * Token property into an edit field next to its label.
 */
#include "testbench/pages/device/TfmMono.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "shared/BaseForm.h"
#include "testbench/frame/ButtonTable.h"

namespace {

const TButtonRow<TfmMono> Buttons[] = {
    {"btnGenerateMonoToken", "Сгенерировать токен Личного Кабинета", nullptr, &TfmMono::btnGenerateMonoTokenClick},
};

} // namespace

TfmMono::TfmMono(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmMono"));
    setWindowTitle(QStringLiteral("Токен ЛК"));

    edtToken = new QLineEdit(this);
    edtToken->setObjectName(QStringLiteral("edtToken"));
    // A secret: never among the saved values.
    SetTag(edtToken, TAG_NOT_SAVED);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Токен:"), this), 1, 0);
    grid->addWidget(edtToken, 1, 1);
    auto *buttons = new QGridLayout;
    AddButtonTable(this, buttons, Buttons, 1);
    buttons->setColumnStretch(1, 1);
    // The button row spans both columns above the field.
    grid->addLayout(buttons, 0, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void TfmMono::btnGenerateMonoTokenClick()
{
    // The field is emptied before the driver is called, so a call that throws leaves no earlier
    // token on screen.
    edtToken->clear();
    TDriver &d = Driver();
    d.GenerateMonoToken();
    edtToken->setText(d.Token);
}
