/*
 * Builds a page for trying out receipt operations and runs them on the shared driver object. The
 * constructor lays out the position fields, the closing fields, a column of buttons and a
 * read-only result box. A typical handler clears that box, copies fields into driver properties,
 * calls a driver method that takes no arguments, and reads the outcome back from properties. Those
 * properties outlive a single click and are shared between operations: Summ1, for one, is a
 * position sum, a cash payment, a deposit and a returned total in turn. So each handler has to
 * write its inputs before its call and read its results right after it.
 */
#include "testbench/pages/fiscal-storage/TfmFNOperation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/TfmExPayments.h"
#include "testbench/pages/fiscal-storage/TfmFNAgent.h"

namespace {

// The payment sums the extra-payment dialog holds.
constexpr int FirstExPayment = 3;
// Both bounds index FSumm, whose 14 elements end at 13, so a higher last number needs a larger
// array. Summ14 to Summ16 stay outside this range because CloseCheck takes them from the page's
// own fields.
constexpr int LastExPayment = 13;

// The order is fixed by two different readings of the index: GetCheckType maps it for opening a
// receipt, and AddPosition adds one to it.
const char *const CheckTypes[] = {"Приход", "Возврат прихода", "Расход", "Возврат расхода"};

// The position of a rate is its code less one, as AddPosition sends index + 1: "НДС 20%" goes as
// 1, "БЕЗ НДС" as 4 and "НДС 22/122" as 12. The closing's twelve VAT sums follow the same order,
// so a new rate belongs at the end.
const char *const TaxRates[] = {"НДС 20%",    "НДС 10%", "НДС 0%", "БЕЗ НДС",   "НДС 20/120", "НДС 10/110",
                                "НДС 5%",     "НДС 7%",  "НДС 5/105", "НДС 7/107", "НДС 22%", "НДС 22/122"};

// The number in each text equals index + 1, which is what AddPosition sends; an entry put in the
// middle would shift the ones after it.
const char *const PaymentTypes[] = {"1. Предоплата 100%", "2. Частичная предоплата", "3. Аванс",
                                    "4. Полный расчет",   "5. Частичный расчет и кредит",
                                    "6. Передача в кредит", "7. Оплата кредита"};

// The values jump from 27 to 30, so the index can't stand for the value. Each value travels as the
// combo item's data: "30. АТНМ" sits at index 27 but is sent as 30.
constexpr TValueText PaymentItems[] = {
    {1, "1. Товар"}, {2, "2. Подакцизный товар"}, {3, "3. Работа"}, {4, "4. Услуга"},
    {5, "5. Ставка азартной игры"}, {6, "6. Выигрыш азартной игры"}, {7, "7. Лотерейный билет"},
    {8, "8. Выигрыш лотереи"}, {9, "9. Предоставление РИД"}, {10, "10. Платеж"},
    {11, "11. Агентское вознаграждение"}, {12, "12. Выплата"}, {13, "13. Иной предмет расчета"},
    {14, "14. Имущественное право"}, {15, "15. Внереализационный доход"}, {16, "16. Страховые взносы"},
    {17, "17. Торговый сбор"}, {18, "18. Туристический налог"}, {19, "19. Залог"}, {20, "20. Расход"},
    {21, "21. Взносы на ОПС ИП"}, {22, "22. Взносы на ОПС"}, {23, "23. Взносы на ОМС ИП"},
    {24, "24. Взносы на ОМС"}, {25, "25. Взносы на ОСС"}, {26, "26. Платеж казино"}, {27, "27. Выдача ДС"},
    {30, "30. АТНМ"}, {31, "31. АТМ"}, {32, "32. ТНМ"}, {33, "33. ТМ"},
};

// The values are sparse, so they too are kept as item data; "255. Иное" is at index 23, for
// instance.
constexpr TValueText MeasureUnits[] = {
    {0, "0. шт. или ед."}, {10, "10. Грамм"}, {11, "11. Килограмм"}, {12, "12. Тонна"},
    {20, "20. Сантиметр"}, {21, "21. Дециметр"}, {22, "22. Метр"}, {30, "30. Квадратный сантиметр"},
    {31, "31. Квадратный дециметр"}, {32, "32. Квадратный метр"}, {40, "40. Миллилитр"}, {41, "41. Литр"},
    {42, "42. Кубический метр"}, {50, "50. Киловатт час"}, {51, "51. Гигакалория"}, {70, "70. Сутки"},
    {71, "71. Час"}, {72, "72. Минута"}, {73, "73. Секунда"}, {80, "80. Килобайт"}, {81, "81. Мегабайт"},
    {82, "82. Гигабайт"}, {83, "83. Терабайт"}, {255, "255. Иное"},
};

// The texts go through the translation call; each entry carries its bit.
constexpr TValueText TaxSystems[] = {{1, "ОСН"}, {2, "УСНД"}, {4, "УСНДМР"}, {16, "ЕСХН"}, {32, "ПСН"}};

using T = TfmFNOperation;
// The order of the rows is tied to the members array in the constructor, which receives the
// created buttons by position. Rows with a null third column have no hint text.
const TButtonRow<T> Buttons[] = {
    {"btnOpenCheck", "Открыть чек", "OpenCheck", &T::btnOpenCheckClick},
    {"btnFNOpenCorrectionReceipt", "Открыть чек коррекции", "FNOpenCheckCorrection",
     &T::btnFNOpenCorrectionReceiptClick},
    {"btnFNOperation", "Добавить позицию v2", "FNOperation", &T::btnFNOperationClick},
    {"btnFNOperationAgent", "Добавить позицию v2 + Агент*", nullptr, &T::btnFNOperationAgentClick},
    {"btnFNCloseCheckEx", "Закрытие чека расширенное v2", "FNCloseCheckEx", &T::btnFNCloseCheckExClick},
    {"FNCloseCheckEx3", "Закрытие чека расширенное v3", "FNCloseCheckEx3", &T::FNCloseCheckEx3Click},
    {"FNCloseCheckEx4", "Закрытие чека расширенное v4", "FNCloseCheckEx4", &T::FNCloseCheckEx4Click},
    {"btnFNGetClearableSumm", "Запрос необнуляемых сумм", "FNGetNonClearableSumm", &T::btnFNGetClearableSummClick},
    {"btnCancelCheck", "Адм. отмена чека", nullptr, &T::btnCancelCheckClick},
    // The "С" of both cash hints is the Cyrillic letter.
    {"btnCashIncome", "Внесение", "CashInСome", &T::btnCashIncomeClick},
    {"btnCashOutcome", "Выплата", "CashOutСome", &T::btnCashOutcomeClick},
    {"btnContinuePrint", "Продолжить печать", "ContinuePrint", UncheckedOp(&TKelvo::ContinuePrint)},
    {"btnSubtotal", "Подытог чека", "CheckSubTotal", &T::btnSubtotalClick},
    {"btnRepeatDocument", "Печать копии последнего документа", "RepeatDocument", UncheckedOp(&TKelvo::RepeatDocument)},
};

// Under the closing's fields: it shows the dialog, no page action.
const TButtonRow<T> ClosingButtons[] = {
    {"btnSummEx", "Расширен. типы оплат...", nullptr, Guarded(&T::btnSummExClick)},
};

// The driver has twelve separate properties instead of an indexed one, so the number is mapped
// here. A number outside 1 to 12 changes nothing.
void SetTaxValue(TDriver &d, int n, Currency value)
{
    // The cases follow the order of the rates in TaxRates, so case 7 is the sum for "НДС 5%".
    switch (n) {
    case 1: d.TaxValue1 = value; break;
    case 2: d.TaxValue2 = value; break;
    case 3: d.TaxValue3 = value; break;
    case 4: d.TaxValue4 = value; break;
    case 5: d.TaxValue5 = value; break;
    case 6: d.TaxValue6 = value; break;
    case 7: d.TaxValue7 = value; break;
    case 8: d.TaxValue8 = value; break;
    case 9: d.TaxValue9 = value; break;
    case 10: d.TaxValue10 = value; break;
    case 11: d.TaxValue11 = value; break;
    case 12: d.TaxValue12 = value; break;
    default: break;
    }
}

// GetSumm's result is taken as a raw value, the amount times 10000, so a price of 100 becomes
// 1000000. FSumm holds the same scale, which is why CloseCheck can pass its elements straight to
// FromRaw.
Currency Amount(const QLineEdit *edit, const char *name)
{
    return Currency::FromRaw(GetSumm(edit->text(), QString::fromLatin1(name)));
}

// A first hint line and, where there is one, a second below it.
QString Hint(const char *first, const char *second)
{
    // With a null second line the hint stays a single line, without a trailing line break.
    QString hint = QString::fromUtf8(first);
    if (second)
        hint += QLatin1Char('\n') + QString::fromUtf8(second);
    return hint;
}

} // namespace

namespace FNOperation {

// Accepts either decimal separator. Where the user's format wants a point, "1,5" fails the first
// parse, becomes "1.5" and parses the second time; where it wants a comma, "1.5" is turned round
// in the same way.
double QuantityOf(const QString &Text)
{
    // A conversion error here only leads on to the second attempt; another kind of exception
    // passes through.
    try {
        return StrToFloat(Text);
    } catch (const EConvertError &) {
    }
    QString swapped = Text;
    // Only one direction is tried, and commas go first. A text with both signs, such as "1.234,5",
    // becomes "1.234.5", its point left alone.
    if (swapped.contains(QLatin1Char(',')))
        swapped.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (swapped.contains(QLatin1Char('.')))
        swapped.replace(QLatin1Char('.'), QLatin1Char(','));
    // This parse stands outside the try block, so its error reaches the caller. A text with
    // neither separator arrives here unchanged and fails as it did before.
    return StrToFloat(swapped);
}

} // namespace FNOperation

// The order of the steps matters: fields come before the layouts that place them, filled combo
// boxes before the common reset to the first entry, and UpdateForm last, because it uses the check
// box and the three quantity fields.
TfmFNOperation::TfmFNOperation(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNOperation"));
    setWindowTitle(QStringLiteral("Операции ФН"));
    resize(1000, 760);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pnlContent"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // Object names match the member names, and the first hint line names the driver property the
    // field feeds.
    auto edit = [content](const char *name, const char *text, int maxLength, const char *hint,
                          const char *hint2 = nullptr) {
        auto *e = new QLineEdit(QString::fromUtf8(text), content);
        e->setObjectName(QString::fromLatin1(name));
        // Typing is limited; a longer text set in code reaches the checks.
        SetTypedMaxLength(e, maxLength);
        e->setToolTip(Hint(hint, hint2));
        return e;
    };
    // Amounts start at "0", so a field the user leaves alone still holds a number when a handler
    // reads it.
    auto amount = [&](const char *name, const char *hint, const char *hint2 = nullptr) {
        QLineEdit *e = edit(name, "0", 16, hint, hint2);
        e->setMinimumWidth(80);
        return e;
    };
    auto combo = [content](const char *name, const char *hint, const char *hint2 = nullptr) {
        auto *c = new QComboBox(content);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(Hint(hint, hint2));
        return c;
    };
    auto box = [content](const char *name, const char *caption, const char *hint) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), content);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    auto label = [content](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), content);
        l->setBuddy(buddy);
        return l;
    };
    auto title = [content](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), content);
        l->setEnabled(false);
        return l;
    };

    // The position.
    edtName = edit("edtName", "Товар", 4096, "StringforPrinting", "Наименование предмета расчета");
    edtName->setFont(fixed);
    edtPrice = amount("edtPrice", "Price");
    // Replaces the "0" that the amount helper puts in, so that a position can be tried without
    // typing a price.
    edtPrice->setText(QStringLiteral("100"));
    chkSumm1EnabledPosition = box("chkSumm1EnabledPosition", "Сумма:", "Summ1Enabled");
    edtSumm1Position = amount("edtSumm1Position", "Summ1", "Рассчитананя пользователем сумма позиции");
    chbTaxValue = box("chbTaxValue", "Налог:", "TaxValueEnabled");
    edtTaxValue = amount("edtTaxValue", "TaxValue", "Рассчитанная пользователем сумма налога позиции");
    edtQuantity = edit("edtQuantity", "1", 25, "Quantity");
    chkDivisionalQuantity = box("chkDivisionalQuantity", "Дробное кол-во (ФФД 1.2):", "DivisionalQuantity");
    edtNumerator = edit("edtNumerator", "1", 25, "Numerator");
    SetTypedMaxLength(edtNumerator, 25, true);
    edtDenominator = edit("edtDenominator", "1", 25, "Denominator");
    SetTypedMaxLength(edtDenominator, 25, true);
    cbCheckType = combo("cbCheckType", "CheckType");
    for (const char *text : CheckTypes)
        cbCheckType->addItem(QString::fromUtf8(text));
    cbTax1 = combo("cbTax1", "Tax1");
    for (const char *text : TaxRates)
        cbTax1->addItem(QString::fromUtf8(text));
    cbPaymentTypeSign = combo("cbPaymentTypeSign", "PaymentTypeSign");
    for (const char *text : PaymentTypes)
        cbPaymentTypeSign->addItem(QString::fromUtf8(text));
    cbPaymentItemSign = combo("cbPaymentItemSign", "PaymentItemSign");
    for (const TValueText &row : PaymentItems)
        cbPaymentItemSign->addItem(QString::fromUtf8(row.Text), row.Value);
    cbMeasureUnit = combo("cbMeasureUnit", "MeasureUnit", "Мера количества предм. расч, ФФД 1.2");
    for (const TValueText &row : MeasureUnits)
        cbMeasureUnit->addItem(QString::fromUtf8(row.Text), row.Value);
    cbDepartment = combo("cbDepartment", "Department");
    // Seventeen entries, 0 to 16, so that the index itself is the department number and
    // AddPosition sends it without adding one.
    for (int n = 0; n <= 16; ++n)
        cbDepartment->addItem(QStringLiteral("%1 отдел").arg(n));

    auto *position = new QGridLayout;
    position->setHorizontalSpacing(6);
    position->setVerticalSpacing(4);
    position->addWidget(label("Наименов.:", edtName), 0, 0);
    position->addWidget(edtName, 0, 1, 1, 5);
    position->addWidget(label("Цена:", edtPrice), 1, 0);
    position->addWidget(edtPrice, 1, 1);
    position->addWidget(chkSumm1EnabledPosition, 1, 2);
    position->addWidget(edtSumm1Position, 1, 3);
    position->addWidget(chbTaxValue, 1, 4);
    position->addWidget(edtTaxValue, 1, 5);
    position->addWidget(label("Кол-во:", edtQuantity), 2, 0);
    position->addWidget(edtQuantity, 2, 1);
    position->addWidget(label("Призн. способа расч.:", cbPaymentTypeSign), 2, 2);
    position->addWidget(cbPaymentTypeSign, 2, 3, 1, 3);
    position->addWidget(chkDivisionalQuantity, 3, 0, 1, 2);
    position->addWidget(label("Призн. предм. расч.:", cbPaymentItemSign), 3, 2);
    position->addWidget(cbPaymentItemSign, 3, 3, 1, 3);
    position->addWidget(label("Числитель:", edtNumerator), 4, 0);
    position->addWidget(edtNumerator, 4, 1);
    position->addWidget(label("Мера кол-ва (ФФД 1.2):", cbMeasureUnit), 4, 2);
    position->addWidget(cbMeasureUnit, 4, 3, 1, 3);
    position->addWidget(label("Знаменатель:", edtDenominator), 5, 0);
    position->addWidget(edtDenominator, 5, 1);
    position->addWidget(label("Налог:", cbTax1), 5, 2);
    position->addWidget(cbTax1, 5, 3, 1, 3);
    position->addWidget(label("Тип:", cbCheckType), 6, 0);
    position->addWidget(cbCheckType, 6, 1);
    position->addWidget(label("Отдел:", cbDepartment), 6, 2);
    position->addWidget(cbDepartment, 6, 3, 1, 3);
    for (int c : {1, 3, 5})
        position->setColumnStretch(c, 1);

    // The closing.
    edtStringForPrint = edit("edtStringForPrint", "Строка для печати", 4096, "StringforPrinting");
    edtStringForPrint->setFont(fixed);
    edtSumm1 = amount("edtSumm1", "Summ1", "Сумма оплаты наличными");
    edtSumm2 = amount("edtSumm2", "Summ2", "Сумма оплаты безналичными");
    edtSumm14 = amount("edtSumm14", "Summ14", "сумма оплаты авансом");
    edtSumm15 = amount("edtSumm15", "Summ15", "Сумма оплаты кредитом");
    edtSumm16 = amount("edtSumm16", "Summ16", "Сумма оплаты встречным предоставлением");
    // Addresses of the members, so that the loop below can assign them by number. Element n - 1
    // belongs to TaxValue n, the same order as in TaxValueEdit and vatLabels.
    QLineEdit **vat[] = {&edtTaxValue1, &edtTaxValue2, &edtTaxValue3, &edtTaxValue4,  &edtTaxValue5,  &edtTaxValue6,
                         &edtTaxValue7, &edtTaxValue8, &EdtTaxValue9, &edtTaxValue10, &edtTaxValue11, &edtTaxValue12};
    for (int n = 1; n <= 12; ++n) {
        // The ninth field's name begins with a capital E, and its object name keeps to that
        // spelling. Both byte arrays are named variables because amount receives bare pointers
        // into them.
        const QByteArray name = (n == 9 ? "EdtTaxValue" : "edtTaxValue") + QByteArray::number(n);
        const QByteArray hint = "TaxValue" + QByteArray::number(n);
        *vat[n - 1] = amount(name.constData(), hint.constData());
    }
    edtRoundingSumm = edit("edtRoundingSumm", "0", 100, "RoundingSumm");
    edtRoundingSumm->setMinimumWidth(80);
    cbTaxSystem = combo("cbTaxSystem", "TaxType", "Тип системы налогообложения");
    // The item data is the bit, not the index: "ЕСХН" is the fourth entry, index 3, and goes to
    // the driver as 16.
    for (const TValueText &row : TaxSystems)
        cbTaxSystem->addItem(GetRes(row.Text), row.Value);

    auto *closing = new QGridLayout;
    closing->setHorizontalSpacing(6);
    closing->setVerticalSpacing(4);
    closing->addWidget(label("Текст:", edtStringForPrint), 0, 0);
    closing->addWidget(edtStringForPrint, 0, 1, 1, 5);
    const QPair<const char *, QLineEdit *> payments[] = {{"Наличн.:", edtSumm1}, {"Безнал.:", edtSumm2},
                                                         {"Аванс:", edtSumm14},  {"Кредит:", edtSumm15},
                                                         {"ВП:", edtSumm16}};
    // Row 0 holds the text line, so the payments take rows 1 to 5 and the counter then stands at 6
    // for the tax system.
    int row = 1;
    for (const auto &[text, e] : payments) {
        closing->addWidget(label(text, e), row, 0);
        // The counter moves on only here, after the label has used the same row.
        closing->addWidget(e, row++, 1);
    }
    closing->addWidget(label("СНО:", cbTaxSystem), row, 0);
    closing->addWidget(cbTaxSystem, row, 1);
    const char *const vatLabels[] = {"НДС 20%, сумма:",   "НДС 10%, сумма:",    "НДС 0%, сумма:",    "БЕЗ НДС, сумма:",
                                     "НДС 20/120, сумма:", "НДС 10/110, сумма:", "НДС 5%, сумма:",    "НДС 7%, сумма:",
                                     "НДС 5/105, сумма:",  "НДС 7/107, сумма:",  "НДС 22%, сумма:",   "НДС 22/122, сумма:"};
    for (int n = 1; n <= 12; ++n) {
        const int column = n <= 6 ? 2 : 4;
        // Twelve sums fall into two blocks of six rows: n = 6 lands in row 6 of the left block, n
        // = 7 in row 1 of the right one, n = 12 in its row 6.
        const int r = 1 + (n - 1) % 6;
        closing->addWidget(label(vatLabels[n - 1], *vat[n - 1]), r, column);
        closing->addWidget(*vat[n - 1], r, column + 1);
    }
    auto *rounding = new QHBoxLayout;
    rounding->addWidget(label("Округление до рубля, коп.:", edtRoundingSumm));
    rounding->addWidget(edtRoundingSumm);
    rounding->addStretch(1);
    // Row 7 is the first one below the payments and the VAT sums. This layout spans columns 0 to
    // 3, which leaves columns 4 and 5 for the extra-payments button.
    closing->addLayout(rounding, 7, 0, 1, 4);
    for (int c : {1, 3, 5})
        closing->setColumnStretch(c, 1);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(4);
    fields->addWidget(title("Предмет расчета:"));
    fields->addLayout(position);
    fields->addSpacing(6);
    fields->addWidget(title("Закрытие чека:"));
    fields->addLayout(closing);

    // The buttons' column, the agent note under the two position buttons.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    lblAgent = new QLabel(QStringLiteral("*Данные агента указываются на закладке \"Агент\""), content);
    lblAgent->setObjectName(QStringLiteral("lblAgent"));
    buttons->addWidget(lblAgent, 4, 0);
    // The count is one more than the number of buttons, because the agent note occupies row 4: 14
    // buttons and the note fill rows 0 to 14.
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, int(std::size(Buttons)) + 1);
    // Must list the members in the order of the rows in Buttons. The loop below runs over the
    // created buttons, not over this array, so a new row there needs its member here at the same
    // place.
    QPushButton **members[] = {&btnOpenCheck,      &btnFNOpenCorrectionReceipt, &btnFNOperation,
                               &btnFNOperationAgent, &btnFNCloseCheckEx,        &FNCloseCheckEx3,
                               &FNCloseCheckEx4,   &btnFNGetClearableSumm,      &btnCancelCheck,
                               &btnCashIncome,     &btnCashOutcome,             &btnContinuePrint,
                               &btnSubtotal,       &btnRepeatDocument};
    for (int i = 0; i < int(created.size()); ++i)
        *members[i] = created[i];
    // The row after the last button takes the spare height, which keeps the buttons together at
    // the top.
    buttons->setRowStretch(int(std::size(Buttons)) + 1, 1);
    auto *extra = new QGridLayout;
    btnSummEx = AddButtonTable(this, extra, ClosingButtons, 1).first();
    closing->addLayout(extra, 7, 4, 1, 2);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addSpacing(8);
    top->addLayout(buttons);

    memResult = new QPlainTextEdit(content);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    memResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    memResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memResult->setMinimumHeight(120);
    memResult->setFont(fixed);

    auto *layout = new QVBoxLayout(content);
    layout->addLayout(top);
    layout->addWidget(memResult, 1);

    ScrollBox = SetScrolledContent(this, content);

    // Gives every combo box a selected entry. Without one, currentData().toInt() would yield 0 and
    // index + 1 would also yield 0.
    for (QComboBox *c : content->findChildren<QComboBox *>())
        c->setCurrentIndex(0);
    Bind(chkDivisionalQuantity, &QCheckBox::toggled, &TfmFNOperation::chkDivisionalQuantityClick);
    // The toggled signal comes only on a change, so the state that matches the unchecked box has
    // to be set once by hand.
    UpdateForm();
}

void TfmFNOperation::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    // The enabled state is worked out again each time the page is shown, in case it was changed in
    // between.
    Guard([this] { FormShow(); });
}

void TfmFNOperation::FormShow()
{
    UpdateForm();
}

void TfmFNOperation::chkDivisionalQuantityClick()
{
    UpdateForm();
}

// Whole quantity and fraction exclude each other: either edtQuantity is enabled, or the numerator
// and denominator are. This governs editing only, since AddPosition reads all three fields in both
// modes.
void TfmFNOperation::UpdateForm()
{
    const bool divisional = chkDivisionalQuantity->isChecked();
    SetEditEnabled(edtQuantity, !divisional);
    SetEditEnabled(edtNumerator, divisional);
    SetEditEnabled(edtDenominator, divisional);
}

// Opening a receipt uses another numbering than a position does. The two middle entries trade
// places: "Возврат прихода" at index 1 gives 2, and "Расход" at index 2 gives 1. AddPosition sends
// 2 and 3 for the same two choices, so the two conversions can't be merged.
int TfmFNOperation::GetCheckType() const
{
    switch (cbCheckType->currentIndex()) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    // Also covers index -1, a combo box with nothing selected.
    default: return 0;
    }
}

// Takes a copy of the dialog's sums. Without a dialog FSumm keeps what it had, which is zeros at
// the start.
void TfmFNOperation::UpdateExPayments()
{
    if (!fmExPayments)
        return;
    for (int n = FirstExPayment; n <= LastExPayment; ++n)
        FSumm[n] = fmExPayments->Summ[n];
}

// n has to be 1 to 12, as it indexes the array directly; CloseCheck's counts of 6, 10 and 12 keep
// to that.
QLineEdit *TfmFNOperation::TaxValueEdit(int n) const
{
    QLineEdit *const edits[] = {edtTaxValue1, edtTaxValue2, edtTaxValue3, edtTaxValue4,  edtTaxValue5,  edtTaxValue6,
                                edtTaxValue7, edtTaxValue8, EdtTaxValue9, edtTaxValue10, edtTaxValue11, edtTaxValue12};
    return edits[n - 1];
}

void TfmFNOperation::AddLine(const QString &Text)
{
    memResult->appendPlainText(Text);
}

// ---- the receipt ----

void TfmFNOperation::btnOpenCheckClick()
{
    memResult->clear();
    TDriver &d = Driver();
    // Has to be set before the call, because OpenCheck takes no argument and CheckType is how the
    // choice reaches it.
    d.CheckType = GetCheckType();
    d.OpenCheck();
}

void TfmFNOperation::btnFNOpenCorrectionReceiptClick()
{
    memResult->clear();
    TDriver &d = Driver();
    d.CheckType = GetCheckType();
    d.FNOpenCheckCorrection();
}

// Returns FNOperation's code and leaves its handling to the caller. The parse mode decides whether
// a quantity with the other decimal separator gets a second try. An exception from a conversion
// leaves the method before FNOperation, with the properties above that line already written.
int TfmFNOperation::AddPosition(QuantityParse parse)
{
    TDriver &d = Driver();
    d.TaxValueEnabled = chbTaxValue->isChecked();
    d.Summ1Enabled = chkSumm1EnabledPosition->isChecked();
    // Positions count the types from 1 in the combo's own order, so "Расход" is 3 here, while
    // GetCheckType gives 1 for it.
    d.CheckType = cbCheckType->currentIndex() + 1;
    CheckIntStr(edtQuantity->text(), GetRes("Количество"));
    d.TaxValue = Amount(edtTaxValue, "TaxValue");
    d.Tax1 = cbTax1->currentIndex() + 1;
    d.Summ1 = Amount(edtSumm1Position, "Summ1");
    d.PaymentTypeSign = cbPaymentTypeSign->currentIndex() + 1;
    // Read from the item data because the values have a gap, unlike the payment type above, where
    // index + 1 is enough.
    d.PaymentItemSign = cbPaymentItemSign->currentData().toInt();
    d.Department = cbDepartment->currentIndex();
    d.Price = Amount(edtPrice, "Price");
    // Parsed and sent also when the fractional quantity is what counts.
    d.Quantity = parse == QuantityParse::Single ? StrToFloat(edtQuantity->text())
                                                : FNOperation::QuantityOf(edtQuantity->text());
    d.StringForPrinting = edtName->text();
    d.MeasureUnit = cbMeasureUnit->currentData().toInt();
    d.DivisionalQuantity = chkDivisionalQuantity->isChecked();
    // Both parts of the fraction are handed over as text; no number is parsed from them here.
    d.Numerator = edtNumerator->text();
    d.Denominator = edtDenominator->text();
    return d.FNOperation();
}

void TfmFNOperation::btnFNOperationClick()
{
    memResult->clear();
    // The returned code is dropped, and no result line is written, so the result box stays empty
    // after this button.
    AddPosition(QuantityParse::WithRetry);
}

void TfmFNOperation::btnFNOperationAgentClick()
{
    memResult->clear();
    // The position goes first and its code passes through Check before the agent page is looked
    // up, as the tags sent below belong to that position. The quantity is parsed once, without the
    // separator swap.
    Check(AddPosition(QuantityParse::Single));
    // A page without an owner and an owner without an agent page both end in the exception below.
    TfmFNAgent *agent = Owner() ? Owner()->PageByClass<TfmFNAgent>() : nullptr;
    if (!agent)
        throw Exception(QStringLiteral("Cannot find Agent page"));
    // The position's tags, whichever mode the agent page shows.
    agent->SendAgentSignPosition();
    agent->SendAgentDataPosition();
    agent->SendSupplierINN();
    agent->SendSupplierDataPosition();
}

// One body serves the three closings: vatCount sets how many VAT sums are written and also selects
// the driver method. TaxValue properties above vatCount aren't touched, so after a closing with 6
// the driver still holds whatever TaxValue7 to TaxValue12 had.
void TfmFNOperation::CloseCheck(int vatCount)
{
    memResult->clear();
    // Has to come before the SetSumm loop, so that the closing uses the sums the dialog holds now
    // and not those of the previous closing.
    UpdateExPayments();
    TDriver &d = Driver();
    d.Summ1 = Amount(edtSumm1, "Summ1");
    d.Summ2 = Amount(edtSumm2, "Summ2");
    for (int n = FirstExPayment; n <= LastExPayment; ++n)
        d.SetSumm(n, Currency::FromRaw(FSumm[n]));
    d.Summ14 = Amount(edtSumm14, "Summ14");
    d.Summ15 = Amount(edtSumm15, "Summ15");
    d.Summ16 = Amount(edtSumm16, "Summ16");
    for (int n = 1; n <= vatCount; ++n) {
        const QByteArray name = "TaxValue" + QByteArray::number(n);
        SetTaxValue(d, n, Amount(TaxValueEdit(n), name.constData()));
    }
    // A plain whole number, in kopecks according to the field's label, and not an amount scaled by
    // 10000 like the sums above.
    d.RoundingSumm = StrToInt(edtRoundingSumm->text());
    d.TaxType = cbTaxSystem->currentData().toInt();
    d.StringForPrinting = edtStringForPrint->text();
    // 6 selects FNCloseCheckEx and 10 selects FNCloseCheckEx3; any other count goes to
    // FNCloseCheckEx4, so a further variant needs its own branch here.
    const int code = vatCount == 6 ? d.FNCloseCheckEx() : vatCount == 10 ? d.FNCloseCheckEx3() : d.FNCloseCheckEx4();
    // After a non-zero code the result box stays empty, as the change, document number and fiscal
    // sign are meaningful only for a closed receipt.
    if (code != 0)
        return;
    AddLine(QStringLiteral("Сдача: ") + d.AmountToStr(d.Change));
    AddLine(QStringLiteral("№ ФД : ") + UDec(d.DocumentNumber));
    AddLine(QStringLiteral("ФП   : ") + UDec(d.FiscalSign));
}

void TfmFNOperation::btnFNCloseCheckExClick()
{
    CloseCheck(6);
}

void TfmFNOperation::FNCloseCheckEx3Click()
{
    CloseCheck(10);
}

void TfmFNOperation::FNCloseCheckEx4Click()
{
    CloseCheck(12);
}

void TfmFNOperation::btnSummExClick()
{
    // Nothing is copied when the dialog closes, and its result isn't used. The sums stay in the
    // dialog until the next closing fetches them through UpdateExPayments.
    if (fmExPayments)
        fmExPayments->ShowModal();
}

void TfmFNOperation::btnFNGetClearableSummClick()
{
    memResult->clear();
    TDriver &d = Driver();
    d.FNGetNonClearableSumm();
    // The four totals come back in Summ1 to Summ4, which closings and cash operations use for
    // their own amounts, so they have to be read before another operation writes there.
    AddLine(QStringLiteral("Сумма 1: ") + CurrToStr(d.Summ1));
    AddLine(QStringLiteral("Сумма 2: ") + CurrToStr(d.Summ2));
    AddLine(QStringLiteral("Сумма 3: ") + CurrToStr(d.Summ3));
    AddLine(QStringLiteral("Сумма 4: ") + CurrToStr(d.Summ4));
}

void TfmFNOperation::btnCancelCheckClick()
{
    memResult->clear();
    TDriver &d = Driver();
    d.SysAdminCancelCheck();
    // Reset after the cancellation, whatever code that call returned.
    d.OperationBlockFirstString = 0;
}

// Deposit and withdrawal differ only in the driver method, so it is passed as a member pointer.
// The amount comes from edtSumm1, the cash field of the closing block, and the result box keeps
// its earlier text.
void TfmFNOperation::CashOperation(int (TKelvo::*Operation)())
{
    CheckIntStr(edtSumm1->text(), GetRes("Сумма 1"));
    TDriver &d = Driver();
    d.Summ1 = Amount(edtSumm1, "Summ1");
    (d.*Operation)();
}

void TfmFNOperation::btnCashIncomeClick()
{
    CashOperation(&TKelvo::CashIncome);
}

void TfmFNOperation::btnCashOutcomeClick()
{
    CashOperation(&TKelvo::CashOutcome);
}

void TfmFNOperation::btnSubtotalClick()
{
    memResult->clear();
    TDriver &d = Driver();
    // Check takes the code before Summ1 is read, because the subtotal comes back in that property,
    // which other operations also fill with their input.
    Check(d.CheckSubTotal());
    AddLine(QStringLiteral("Подытог чека: ") + d.AmountToStr(d.Summ1));
}
