/*
 * Sends the key typed in the masked field to the driver, to be written or rewritten. Both click
 * handlers go through SendKey and differ only in the driver method they pass to it. A reset needs
 * no key, so its table row names the driver method itself and the page has no handler for it.
 */
#include "testbench/pages/device/TfmAuthKey.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shared/BaseForm.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmAuthKey> Buttons[] = {
    {"btnWriteAuthKey", "Записать ключ авторизации", "WriteAuthKey", &TfmAuthKey::btnWriteAuthKeyClick},
    {"btnRewriteAuthKey", "Перезаписать ключ авторизации", "RewriteAuthKey", &TfmAuthKey::btnRewriteAuthKeyClick},
    {"btnResetAuthKey", "Сбросить ключ авторизации", "ResetAuthKey", UncheckedOp(&TKelvo::ResetAuthKey)},
};

} // namespace

TfmAuthKey::TfmAuthKey(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmAuthKey"));
    setWindowTitle(QStringLiteral("Авторизация"));

    auto *label = new QLabel(GetRes("Ключ авторизации (HEX, 16 байт):"), this);
    label->setObjectName(QStringLiteral("lblAuthKey"));
    edtAuthKey = new QLineEdit(this);
    edtAuthKey->setObjectName(QStringLiteral("edtAuthKey"));
    // The mode hides only what is displayed; text() still returns the characters typed, which
    // SendKey relies on.
    edtAuthKey->setEchoMode(QLineEdit::Password);
    SetTag(edtAuthKey, TAG_NOT_SAVED);
    label->setBuddy(edtAuthKey);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edtAuthKey, 1, 0);
    AddButtonTable(this, grid, Buttons, 5);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void TfmAuthKey::SendKey(int (TKelvo::*operation)())
{
    TDriver &d = Driver();
    d.AuthKey = edtAuthKey->text();
    // Zero means success and empties the field; after an error the key stays, so the user can try
    // again without retyping it.
    if ((d.*operation)() == 0)
        edtAuthKey->clear();
}

void TfmAuthKey::btnWriteAuthKeyClick()
{
    SendKey(&TKelvo::WriteAuthKey);
}

void TfmAuthKey::btnRewriteAuthKeyClick()
{
    SendKey(&TKelvo::RewriteAuthKey);
}
