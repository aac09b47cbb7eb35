/*
 * Edits the organisation, operator, settlement address and place, sender e-mail and cashier's
 * taxpayer number. PageShow prefers values already in RegParams and otherwise reads table 18 of
 * the device for the first four. Next applies stricter rules from format code 2 upward, stores the
 * fields in RegParams once all checks have passed, and leads to TfmINN. Both methods disconnect
 * the driver on success and on failure.
 */
#include "wizard/pages/fmuUserParams.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "kelvo/Kelvo.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuINN.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/untDriver.h"

namespace {

// Stops with a message that names the field when it is empty. Text made of spaces is not empty and
// passes.
void Require(QLineEdit *edit, const char *name)
{
    if (edit->text().isEmpty())
        throw Exception(RequiredValueText(QString::fromUtf8(name)));
}

} // namespace

TfmUserParams::TfmUserParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));
    SetDesignSize(561, 330);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    // One record per row of the form. It holds the address of the class's pointer, so the loop can
    // create the editor and store it in the member; a limit of 0 keeps Qt's own maximum length.
    struct Row
    {
        const char *label;
        QLineEdit **edit;
        const char *name;
        int limit;
    };
    const Row rows[] = {
        {"Наименование организации:", &edtUser, "edtUser", 0},
        {"Имя оператора:", &edtOperator, "edtOperator", 0},
        {"Адрес расчетов:", &edtAddress, "edtAddress", 0},
        {"Место расчетов:", &edtPaymentPlace, "edtPaymentPlace", 256},
        {"E-mail отправителя:", &edtSenderEmail, "edtSenderEmail", 64},
        {"ИНН кассира*:", &edtCashierINN, "edtCashierINN", 64},
    };
    int r = 0;
    for (const Row &row : rows) {
        layout->addWidget(new QLabel(QString::fromUtf8(row.label), this), r, 0);
        *row.edit = new QLineEdit(this);
        (*row.edit)->setObjectName(QString::fromLatin1(row.name));
        if (row.limit > 0)
            (*row.edit)->setMaxLength(row.limit);
        layout->addWidget(*row.edit, r, 1);
        ++r;
    }
    auto *note = new QLabel(QStringLiteral("* Если нет необходимости передавать ИНН кассира, поле можно оставить пустым"), this);
    note->setWordWrap(true);
    layout->addWidget(note, r++, 0, 1, 2);
    layout->setRowStretch(r++, 1);
    layout->addWidget(MakeLabel(QStringLiteral("Укажите нужные настройки и нажмите  \"Далее\""), this), r, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void TfmUserParams::PageShow()
{
    const TRegParams &p = Controller().RegParams;
    TKelvo &d = Driver();
    try {
        // A value kept from an earlier visit wins, so going back does not replace the user's text
        // with the device's. The table is read only for values that are still empty.
        edtUser->setText(!p.User.isEmpty() ? p.User : ReadTableStr(18, 1, 7));
        edtOperator->setText(!p.Cashier.isEmpty() ? p.Cashier : ReadTableStr(18, 1, 8));
        edtAddress->setText(!p.Address.isEmpty() ? p.Address : ReadTableStr(18, 1, 9));
        edtPaymentPlace->setText(!p.PayPlace.isEmpty() ? p.PayPlace : ReadTableStrDef(18, 1, 14));
        edtSenderEmail->setText(p.SenderEmail);
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
}

void TfmUserParams::Next()
{
    TController &c = Controller();
    TKelvo &d = Driver();
    try {
        // Address and place may both be left empty. As soon as either is filled, the address
        // becomes required; a place without an address is refused.
        const bool noPlace = edtAddress->text().isEmpty() && edtPaymentPlace->text().isEmpty();
        Require(edtUser, "Наименование организации");
        Require(edtOperator, "Имя оператора");
        if (!noPlace)
            Require(edtAddress, "Адрес организации");

        // From this format on the sender e-mail is required as well. A filled address with an
        // empty place brings the question here, and Cancel becomes the missing-value error; with
        // code 1 the same input passes silently.
        if (c.RegParams.FFD >= 2) {
            if (!noPlace && edtPaymentPlace->text().isEmpty()
                && MessageBox(this, QStringLiteral("Не введено место расчета\nПродолжить?\n"), QStringLiteral("Внимание"),
                              MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                throw Exception(RequiredValueText(QStringLiteral("Место расчетов")));
            Require(edtSenderEmail, "E-mail отправителя");
            if (!IsValidEmail(edtSenderEmail->text()))
                throw Exception(QStringLiteral("Введен некорректный E-mail отправителя"));
        }

        // Left empty, the number is skipped, as the note on the page promises.
        if (!edtCashierINN->text().isEmpty() && !CheckINN(edtCashierINN->text()))
            throw Exception(QStringLiteral("Введен невалидный \"ИНН кассира\" !"));

        // Nothing is stored before this point, so a refused page leaves RegParams unchanged.
        TRegParams &p = c.RegParams;
        p.User = edtUser->text();
        p.Cashier = edtOperator->text();
        p.Address = edtAddress->text();
        p.PayPlace = edtPaymentPlace->text();
        p.SenderEmail = edtSenderEmail->text();
        p.CashierINN = edtCashierINN->text();
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
    c.NextPageClass = &TfmINN::staticMetaObject;
}
