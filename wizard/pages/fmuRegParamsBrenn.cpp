/*
 * Asks for the cashier, addresses, format version and re-registration reason, and completes the
 * RegParams filled by the preceding pages. PageShow shows the reason only when the fiscal storage
 * stays the same. Next checks the cashier's fields before it writes anything, then derives the
 * reason code and the extended work mode from flags already in RegParams and leads to
 * TfmFiscalizationBefore.
 */
#include "wizard/pages/fmuRegParamsBrenn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/Exceptions.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuFiscalizationBefore.h"
#include "wizard/registration/BrennFile.h"
#include "wizard/registration/RegNumberCheck.h"
#include "wizard/registration/WizardConvert.h"

TfmRegParamsBrenn::TfmRegParamsBrenn(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmRegParamsBrenn"));
    setWindowTitle(QStringLiteral("Параметры регистрации (Brenn)"));
    SetDesignSize(560, 340);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(BoldFont(13));
        return e;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        auto *b = new QComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(BoldFont(13));
        b->addItems(items);
        b->setCurrentIndex(0);
        return b;
    };
    edtCashierName = edit("edtCashierName");
    edtCashierPosition = edit("edtCashierPosition");
    edtCashierINN = edit("edtCashierINN");
    edtCashierINN->setMaxLength(12);
    edtFNSSite = edit("edtFNSSite");
    edtFNSSite->setText(BrennTaxOfficeURL());
    edtSenderEmail = edit("edtSenderEmail");
    edtSenderEmail->setText(BrennSenderEmail());
    // The item's index is its format code.
    cbbFFD = combo("cbbFFD", {QStringLiteral("1.0"), QStringLiteral("1.0 beta"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    cbbReasonCode = combo("cbbReasonCode", {QStringLiteral("Замена ОФД"), QStringLiteral("Изменение реквизитов"),
                                            QStringLiteral("Изменение настроек ККТ")});
    lblReasonCode = MakeLabel(QStringLiteral("Причина перерегистрации:"), this, 13);
    lblReasonCode->setObjectName(QStringLiteral("lblReasonCode"));
    lbl1 = MakeLabel(QStringLiteral("Нажмите \"Далее\""), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 16, 40, 12);
    int row = 0;
    // Adds one caption and control per grid row. A ready label replaces the caption, which the
    // reason row needs because PageShow must hide its label together with the combo box.
    auto add = [&](const QString &caption, QWidget *control, QLabel *label = nullptr) {
        layout->addWidget(label ? label : MakeLabel(caption, this, 13), row, 0);
        layout->addWidget(control, row++, 1);
    };
    add(QStringLiteral("ФИО кассира:"), edtCashierName);
    add(QStringLiteral("Должность кассира:"), edtCashierPosition);
    add(QStringLiteral("ИНН кассира:"), edtCashierINN);
    add(QStringLiteral("Сайт ФНС:"), edtFNSSite);
    add(QStringLiteral("Адрес отправителя:"), edtSenderEmail);
    add(QStringLiteral("Версия ФФД:"), cbbFFD);
    add(QString(), cbbReasonCode, lblReasonCode);
    layout->setRowStretch(row++, 1);
    layout->addWidget(lbl1, row, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void TfmRegParamsBrenn::PageShow()
{
    const TRegParams &p = Controller().RegParams;
    // A storage replacement is a reason in itself, so the choice is offered only for a
    // re-registration without one.
    const bool sameFN = !p.FirstTime && !p.NewFN;
    lblReasonCode->setVisible(sameFN);
    cbbReasonCode->setVisible(sameFN);
}

void TfmRegParamsBrenn::Next()
{
    if (edtCashierName->text().isEmpty())
        throw Exception(QStringLiteral("Введите ФИО кассира!"));
    if (edtCashierPosition->text().isEmpty())
        throw Exception(QStringLiteral("Введите должность кассира!"));
    const QString inn = edtCashierINN->text();
    bool innValid = true;
    try {
        // The number is optional: an empty field passes without reaching CheckINN. The field does
        // not restrict typing to digits, so the conversion error is caught and reported with the
        // same message as a wrong number.
        innValid = inn.isEmpty() || CheckINN(inn);
    } catch (const EConvertError &) {
        innValid = false; // a non-digit is as wrong as a bad control digit
    }
    if (!innValid)
        throw Exception(QStringLiteral("Некорректный ИНН кассира!"));

    TController &c = Controller();
    TRegParams &p = c.RegParams;
    // Position and name share one field, position first, with a single space between them.
    p.Cashier = edtCashierPosition->text() + QLatin1Char(' ') + edtCashierName->text();
    p.CashierINN = inn;
    p.TaxOfficeURL = edtFNSSite->text();
    p.SenderEmail = edtSenderEmail->text();
    p.FFD = cbbFFD->currentIndex();
    // Code 1 is kept for a storage replacement, so the three list items start at 2: the second
    // item has index 1 and gives 3. With NewFN set the hidden list is ignored.
    p.ReasonCode = p.NewFN ? 1 : cbbReasonCode->currentIndex() + 2;
    // The file's own flags are the extended work modes; nothing of an
    // earlier task may reach the device.
    p.WorkModeEx = uint8_t((p.ExciseSign ? 1u : 0u) | (p.GameSign ? 2u : 0u) | (p.LotterySign ? 4u : 0u)
                           | (p.PrinterInAutomat ? 8u : 0u));
    p.ReasonCodesEx = 0;
    c.NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
