/*
 * Reads one register by its number and shows its name and content in two read-only fields. The
 * three handlers take the same path: the number goes into the driver, one of three driver calls
 * runs, and its code, name and formatted amount go to Show. Nothing is kept between clicks apart
 * from what the fields display.
 */
#include "testbench/pages/device/TfmTotalizers.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmTotalizers> Buttons[] = {
    {"btnGetOperationReg", "Операционный регистр", "GetOperationReg", &TfmTotalizers::btnGetOperationRegClick},
    {"btnGetCashReg", "Денежный регистр", "GetCashReg", &TfmTotalizers::btnGetCashRegClick},
    {"btnGetCashRegEx", "Денежный регистр (K)", "GetCashRegEx", &TfmTotalizers::btnGetCashRegExClick},
};

} // namespace

TfmTotalizers::TfmTotalizers(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmTotalizers"));
    setWindowTitle(QStringLiteral("Регистры"));

    seRegisterNumber = new QSpinBox(this);
    seRegisterNumber->setObjectName(QStringLiteral("seRegisterNumber"));
    // The default range would stop at 99; here any int can be requested.
    seRegisterNumber->setRange(INT_MIN, INT_MAX);
    seRegisterNumber->setValue(0);
    edtRegName = new QLineEdit(this);
    edtRegName->setObjectName(QStringLiteral("edtRegName"));
    edtRegName->setReadOnly(true);
    edtRegContent = new QLineEdit(this);
    edtRegContent->setObjectName(QStringLiteral("edtRegContent"));
    edtRegContent->setReadOnly(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Номер регистра:"), seRegisterNumber);
    fields->addRow(QStringLiteral("Название:"), edtRegName);
    fields->addRow(QStringLiteral("Содержимое:"), edtRegContent);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Clearing both fields on failure keeps the previous register's data from being taken for the
// answer to the new number.
void TfmTotalizers::Show(int code, const QString &name, const QString &content)
{
    edtRegName->setText(code == 0 ? name : QString());
    edtRegContent->setText(code == 0 ? content : QString());
}

void TfmTotalizers::btnGetOperationRegClick()
{
    TDriver &d = Driver();
    d.RegisterNumber = seRegisterNumber->value();
    const int code = d.GetOperationReg();
    // The amount is formatted only when the code is 0. The name is passed in either case, as Show
    // drops it on an error. This register's content is an integer and is made a Currency for
    // AmountToStr.
    Show(code, d.NameOperationReg, code ? QString() : d.AmountToStr(Currency(int(d.ContentsOfOperationRegister))));
}

void TfmTotalizers::btnGetCashRegClick()
{
    TDriver &d = Driver();
    d.RegisterNumber = seRegisterNumber->value();
    const int code = d.GetCashReg();
    Show(code, d.NameCashReg, code ? QString() : d.AmountToStr(d.ContentsOfCashRegister));
}

// The extended call has a name property of its own but returns its amount in
// ContentsOfCashRegister, the same property GetCashReg uses.
void TfmTotalizers::btnGetCashRegExClick()
{
    TDriver &d = Driver();
    d.RegisterNumber = seRegisterNumber->value();
    const int code = d.GetCashRegEx();
    Show(code, d.NameCashRegEx, code ? QString() : d.AmountToStr(d.ContentsOfCashRegister));
}
