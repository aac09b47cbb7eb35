/*
 * Edits a ware record by its code and lists the ware's money registers. Reading fills the page's
 * fields from the driver's properties, updating copies the fields back, and both use the same set
 * of properties: department, price, text and four taxes. The code typed on the page is set before
 * every call, so no handler depends on an earlier one. The price passes through StrToCurr, which
 * throws on bad text before the update is sent.
 */
#include "testbench/pages/device/TfmWares.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmWares> Buttons[] = {
    {"btnReadWare", "Считать товар из базы товаров", "ReadWare", &TfmWares::btnReadWareClick},
    {"btnUpdateWare", "Обновить товар в базе товаров", "UpdateWare", &TfmWares::btnUpdateWareClick},
    {"btnDeleteWare", "Удалить товар", "RemoveWare", &TfmWares::btnDeleteWareClick},
    {"btnGetWareBaseCashRegs", "Прочитать регистры", "GetWareBaseCashRegs", &TfmWares::btnGetWareBaseCashRegsClick},
};

// The position in this list is the value exchanged with the driver: index 0 is no tax and index 3
// is group 3. Reordering the items would change what is written to the ware.
const char *const TaxItems[] = {"нет", "1 группа", "2 группа", "3 группа", "4 группа"};

// Pairs a caption with a function that picks one property from the driver, so the report can be
// printed by a single loop.
struct TWareRegister
{
    const char *Label;
    Currency (*Value)(TDriver &);
};

// Printed in this order: four registers of the receipt, then the same four of the shift. The
// lambdas capture nothing, which is what lets them convert to plain function pointers.
const TWareRegister WareRegisters[] = {
    {"Регистр продаж по данному товару в чеке", [](TDriver &d) { return Currency(d.RegSaleRec); }},
    {"Регистр покупок по данному товару в чеке", [](TDriver &d) { return Currency(d.RegBuyRec); }},
    {"Регистр возврата продаж по данному товару в чеке", [](TDriver &d) { return Currency(d.RegSaleReturnRec); }},
    {"Регистр возврата покупок по данному товару в чеке", [](TDriver &d) { return Currency(d.RegBuyReturnRec); }},
    {"Регистр продаж по данному товару за смену", [](TDriver &d) { return Currency(d.RegSaleSession); }},
    {"Регистр покупок по данному товару за смену", [](TDriver &d) { return Currency(d.RegBuySession); }},
    {"Регистр возврата продаж по данному товару за смену", [](TDriver &d) { return Currency(d.RegSaleReturnSession); }},
    {"Регистр возврата покупок по данному товару за смену", [](TDriver &d) { return Currency(d.RegBuyReturnSession); }},
};

QSpinBox *NewSpin(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(0);
    return spin;
}

} // namespace

// Spaces around the number are ignored and the decimal sign is that of the default locale. Empty
// text fails the conversion and throws like any other bad input, quoting the text as typed.
Currency StrToCurr(const QString &text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // The range test that follows is written as a negated "inside", so a NaN, for which every
    // comparison is false, is rejected too. 1000000000000000 parses well but exceeds 9.2e14 and
    // throws.
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Currency holds about 922 trillion.
    if (!ok || !(value > -9.2e14 && value < 9.2e14))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return Currency(value);
}

TfmWares::TfmWares(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmWares"));
    setWindowTitle(QStringLiteral("Товары"));

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    // Adds one label and edit pair in columns 0 and 1 and makes the edit the label's buddy.
    auto addRow = [&](int row, const char *label, QWidget *edit) {
        auto *l = new QLabel(GetRes(label), this);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
    };
    edtWareCode = NewSpin(this, "edtWareCode");
    addRow(0, "Код товара:", edtWareCode);
    edtStringForPrinting = new QLineEdit(this);
    edtStringForPrinting->setObjectName(QStringLiteral("edtStringForPrinting"));
    addRow(1, "Текст:", edtStringForPrinting);
    edtPrice = new QLineEdit(QStringLiteral("0"), this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setMaxLength(100);
    addRow(2, "Цена:", edtPrice);
    edtDepartment = NewSpin(this, "edtDepartment");
    addRow(3, "Отдел:", edtDepartment);
    for (int i = 0; i < 4; ++i) {
        cbTax[i] = new QComboBox(this);
        cbTax[i]->setObjectName(QStringLiteral("cbTax%1").arg(i + 1));
        for (const char *item : TaxItems)
            cbTax[i]->addItem(GetRes(item));
        cbTax[i]->setCurrentIndex(0);
        // The taxes take rows 4 to 7. The temporary byte array behind constData lives until the
        // call ends, so addRow must use the pointer at once and not keep it.
        addRow(4 + i, QStringLiteral("Налог %1:").arg(i + 1).toUtf8().constData(), cbTax[i]);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 8);
    // The buttons go into the column after the edits.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 3; ++column)
            if (!grid->itemAtPosition(row, column))
                grid->addItem(new QSpacerItem(0, 0), row, column);
    // Labels and edits already fill columns 0 and 1 of the eight rows. The loop above therefore
    // puts its empty spacers only into column 2, the 8 pixel gap before the buttons.
    AddButtonTable(this, grid, Buttons, 8);

    CreateReportMemo(MemoMode::ReadOnly);
    // memOut is another pointer to the report memo, not a second widget, so clearing it clears
    // what AddText wrote.
    memOut = Memo;
    memOut->setObjectName(QStringLiteral("memOut"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(memOut, 1);
}

// When the read fails, the fields keep their former contents.
void TfmWares::btnReadWareClick()
{
    TDriver &d = Driver();
    d.WareCode = edtWareCode->value();
    if (d.ReadWare() != 0)
        return;
    edtDepartment->setValue(d.Department);
    edtPrice->setText(d.AmountToStr(d.Price));
    edtStringForPrinting->setText(d.StringForPrinting);
    // The tax values are used directly as list indexes, the reverse of what the update does.
    cbTax[0]->setCurrentIndex(d.Tax1);
    cbTax[1]->setCurrentIndex(d.Tax2);
    cbTax[2]->setCurrentIndex(d.Tax3);
    cbTax[3]->setCurrentIndex(d.Tax4);
}

void TfmWares::btnUpdateWareClick()
{
    TDriver &d = Driver();
    d.WareCode = edtWareCode->value();
    d.Department = edtDepartment->value();
    // A price that cannot be parsed throws here, so UpdateWare is not reached and the ware on the
    // device stays as it was.
    d.Price = StrToCurr(edtPrice->text());
    d.StringForPrinting = edtStringForPrinting->text();
    d.Tax1 = cbTax[0]->currentIndex();
    d.Tax2 = cbTax[1]->currentIndex();
    d.Tax3 = cbTax[2]->currentIndex();
    d.Tax4 = cbTax[3]->currentIndex();
    d.UpdateWare();
}

// Only the code matters for the removal; the other fields of the page are neither sent nor
// cleared.
void TfmWares::btnDeleteWareClick()
{
    TDriver &d = Driver();
    d.WareCode = edtWareCode->value();
    d.RemoveWare();
}

void TfmWares::btnGetWareBaseCashRegsClick()
{
    memOut->clear();
    TDriver &d = Driver();
    d.WareCode = edtWareCode->value();
    // On an error the memo stays empty, because it was cleared before the call.
    if (d.GetWareBaseCashRegs() != 0)
        return;
    AddText(Format(QStringLiteral("%s: %d"), {GetRes("Запрос денежных регистров по коду товара"), int(d.WareCode)}));
    AddText(QString());
    // Each amount is printed with two decimals, so 12.5 appears as 12.50.
    for (const TWareRegister &r : WareRegisters)
        AddText(Format(QStringLiteral("%s: %.2f"), {GetRes(r.Label), r.Value(d).ToDouble()}));
}
