/*
 * Composes correction receipts for the fiscal storage from lists, sums and a reason document. The
 * constructor creates the controls; a button handler clears the memo, copies the values its
 * command needs into the shared driver object and runs it. The versions with 12, 16 and 18 sums
 * share BuildCorrection, while the first version fills the driver on its own. Beginning the
 * document is a command of its own: the handler with tags runs begin, tags and build in one go,
 * the other build handlers do not begin anything. Result numbers come back through the same driver
 * object into the memo.
 */
#include "testbench/pages/fiscal-storage/TfmFNOperation2.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "shared/untUtil.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ControlHelpers.h"
#include "testbench/frame/untDriver.h"

namespace {

// The first entry's "C" is the Latin letter, and the entry ends with a blank.
const char *const CorrectionTypes[] = {"0. Cамостоятельно ", "1. По предписанию"};
// The list position is not the code that is sent: CalculationSign() turns position 0 into 1 and
// position 1 into 3, so a new entry needs a change there too.
const char *const CalculationSigns[] = {"1. Коррекция прихода", "3. Коррекция расхода"};
// The order matters: BuildCorrection uses the position as a bit number, so an entry moved to
// another place would send another tax system.
const char *const TaxSystems[] = {"Общая", "УСН доход", "УСН доход - расход", "ЕНВД", "ЕСН", "ПСН"};

// SummLabels[n - 1] belongs to sum n. The first 12 go with version 2, the first 16 with version 3
// and all 18 with version 4, so new labels can only be added at the end.
const char *const SummLabels[] = {
    "Сумма расчета:",
    "Сумма по чеку нал:",
    "Сумма по чеку безналичн.:",
    "Сумма по чеку предопл:",
    "Сумма по чеку постопл.:",
    "Сумма по чеку встречн. предост.:",
    "Сумма НДС 20%:",
    "Сумма НДС 10%:",
    "Сумма расч. по ставке 0%:",
    "Сумма расч. по чеку без НДС:",
    "Сумма расч. по расч. ст.20/120:",
    "Сумма расч. по расч. ст.10/110:",
    "Сумма НДС 5%:",
    "Сумма НДС 7%:",
    "Сумма расч. по расч. ст.5/105:",
    "Сумма расч. по расч. ст.7/107:",
    "Сумма НДС 22%:",
    "Сумма расч. по расч. ст.22/122:",
};

using T = TfmFNOperation2;
// The constructor hands the created buttons to the members by position, so the rows must stay in
// the order of its members array.
const TButtonRow<T> Buttons[] = {
    {"btnCorrectionReceiptWithTags", "Сформировать чек коррекции с основанием (ФФД 1.05)", nullptr,
     &T::btnCorrectionReceiptWithTagsClick},
    {"btnFNBuildCorrectionReceipt", "Сформировать чек коррекции v1 (устаревш.)", "FNBuildCorrectionReceipt",
     &T::btnFNBuildCorrectionReceiptClick},
    {"btnFNBeginCorrectionReceipt", "Начать форм. чека коррекции (ФФД 1.05)", "FNBeginCorrectionReceipt",
     &T::btnFNBeginCorrectionReceiptClick},
    {"btnFNBuildCorrectionReceipt2", "Сформировать чек коррекции v2 (ФФД 1.05)", "FNBuildCorrectionReceipt2",
     &T::btnFNBuildCorrectionReceipt2Click},
    {"btnFNBuildCorrectionReceipt3", "Сформировать чек коррекции v3", "FNBuildCorrectionReceipt3",
     &T::btnFNBuildCorrectionReceipt3Click},
    {"btnFNBuildCorrectionReceipt4", "Сформировать чек коррекции v4", "FNBuildCorrectionReceipt4",
     &T::btnFNBuildCorrectionReceipt4Click},
};

} // namespace

TfmFNOperation2::TfmFNOperation2(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFNOperation2"));
    setWindowTitle(QStringLiteral("Чек коррекции (ФФД 1.05)"));
    resize(900, 640);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // The entries arrive as a reference to the array, which keeps its length for the range loop; a
    // plain pointer would lose it.
    auto combo = [this](const char *name, const auto &entries) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (const char *text : entries)
            c->addItem(QString::fromUtf8(text));
        c->setCurrentIndex(0);
        return c;
    };

    cbCorrectionType = combo("cbCorrectionType", CorrectionTypes);
    cbCalculationSign = combo("cbCalculationSign", CalculationSigns);
    cbTaxSystem = combo("cbTaxSystem", TaxSystems);

    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(6);
    lists->addWidget(label("Тип коррекции:", cbCorrectionType), 0, 0);
    lists->addWidget(cbCorrectionType, 0, 1);
    lists->addWidget(label("Сист. налогообл.:", cbTaxSystem), 0, 2);
    lists->addWidget(cbTaxSystem, 0, 3);
    lists->addWidget(label("Признак расчета:", cbCalculationSign), 1, 0);
    lists->addWidget(cbCalculationSign, 1, 1);
    lists->setColumnStretch(4, 1);

    auto *sums = new QGridLayout;
    sums->setHorizontalSpacing(6);
    sums->setVerticalSpacing(4);
    // The index runs from 1 so that it equals the number in the SummN property; edtSumm[0] stays
    // null and must not be used.
    for (int n = 1; n <= 18; ++n) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        const QString property = QStringLiteral("Summ%1").arg(n);
        e->setObjectName(QStringLiteral("edt") + property);
        SetTypedMaxLength(e, 16);
        e->setToolTip(property);
        e->setMinimumWidth(80);
        edtSumm[n] = e;
        // Six sums go in each pair of columns, label then field. Sum 8 gives (8 - 1) / 6 * 2 = 2
        // and row 7 % 6 = 1, so its label is in column 2 and its field in column 3.
        const int column = (n - 1) / 6 * 2;
        const int row = (n - 1) % 6;
        sums->addWidget(label(SummLabels[n - 1], e), row, column);
        sums->addWidget(e, row, column + 1);
    }
    for (int c : {1, 3, 5})
        sums->setColumnStretch(c, 1);

    edtDocNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocNumber->setObjectName(QStringLiteral("edtDocNumber"));
    SetTypedMaxLength(edtDocNumber, 32);
    dtpDate = new QDateEdit(QDate(2018, 4, 4), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    auto *reason = new QGridLayout;
    reason->setHorizontalSpacing(6);
    reason->addWidget(label("Номер док-та основания:", edtDocNumber), 0, 0);
    reason->addWidget(edtDocNumber, 0, 1);
    reason->addWidget(label("Дата док-та основания корр.:", dtpDate), 1, 0);
    reason->addWidget(dtpDate, 1, 1);
    reason->setColumnStretch(2, 1);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 3);
    // One address per row of Buttons, in the same order. The loop below runs over the created
    // buttons, so a row added to the table needs an address here, or the index leaves this array.
    QPushButton **members[] = {&btnCorrectionReceiptWithTags, &btnFNBuildCorrectionReceipt,
                               &btnFNBeginCorrectionReceipt,  &btnFNBuildCorrectionReceipt2,
                               &btnFNBuildCorrectionReceipt3, &btnFNBuildCorrectionReceipt4};
    for (int i = 0; i < int(created.size()); ++i)
        *members[i] = created[i];
    buttons->setColumnStretch(2, 1);

    // Creates Memo, so it has to come before the lines that size it and put it in the layout.
    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setMinimumHeight(120);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addSpacing(6);
    layout->addLayout(sums);
    layout->addSpacing(6);
    layout->addLayout(reason);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
}

// Gives 3 for the second entry and 1 for anything else, including a list with no selection (index
// -1).
int TfmFNOperation2::CalculationSign() const
{
    return cbCalculationSign->currentIndex() == 1 ? 3 : 1;
}

void TfmFNOperation2::BeginCorrection()
{
    Check(Driver().FNBeginCorrectionReceipt());
}

// Sends the reason document's number and date as tags of the document being composed, so it
// belongs after BeginCorrection and before the build.
void TfmFNOperation2::SendTags()
{
    TDriver &d = Driver();
    d.SendTagStr(1179, edtDocNumber->text());
    // The day only: the picker's time never goes out.
    d.SendTagUnixTime(1178, DateTimeToTDateTime(QDateTime(dtpDate->date(), QTime(0, 0))));
}

// sumCount both limits the sums taken from the page and picks the command. Fields above that count
// are not read: with 12, whatever stands in sums 13 to 18 is ignored.
void TfmFNOperation2::BuildCorrection(int sumCount)
{
    TDriver &d = Driver();
    // Every sum is parsed before the command runs; the property name goes along with the text so
    // that GetSumm knows which field it handles.
    for (int n = 1; n <= sumCount; ++n) {
        const QString property = QStringLiteral("Summ%1").arg(n);
        d.SetSumm(n, Currency::FromRaw(GetSumm(edtSumm[n]->text(), property)));
    }
    // Here the position is the code itself: 0 and 1, as the digits at the start of the entries
    // show.
    d.CorrectionType = cbCorrectionType->currentIndex();
    d.CalculationSign = CalculationSign();
    // One bit per tax system: position 0 gives 1, position 3 gives 8 and position 5 gives 32. The
    // mask keeps the value within one byte.
    d.TaxType = (1 << cbTaxSystem->currentIndex()) & 0xFF;
    // Any count other than 12 or 16 ends up in version 4, so a further version needs its own
    // branch here.
    const int code = sumCount == 12   ? d.FNBuildCorrectionReceipt2()
                     : sumCount == 16 ? d.FNBuildCorrectionReceipt3()
                                      : d.FNBuildCorrectionReceipt4();
    Check(code);
    AddResultLines();
}

void TfmFNOperation2::BuildCorrection2()
{
    BuildCorrection(12);
}

void TfmFNOperation2::BuildCorrection3()
{
    BuildCorrection(16);
}

void TfmFNOperation2::BuildCorrection4()
{
    BuildCorrection(18);
}

// Reads what the last build left in the driver, so it is called only after that command's code
// went through Check.
void TfmFNOperation2::AddResultLines()
{
    TDriver &d = Driver();
    AddLine(GetRes("Номер чека"), UDec(d.ReceiptNumber));
    AddLine(GetRes("Номер ФД"), UDec(d.DocumentNumber));
    AddLine(GetRes("Фискальный признак"), UDec(d.FiscalSign));
}

// The order is fixed: the document is begun, then gets its tags, then is built with 12 sums.
void TfmFNOperation2::btnCorrectionReceiptWithTagsClick()
{
    Memo->clear();
    BeginCorrection();
    SendTags();
    BuildCorrection2();
}

// The first version takes only sum 1 and receives the calculation sign through CheckType, not
// CalculationSign. The other sums, the correction type and the tax system are left out.
void TfmFNOperation2::btnFNBuildCorrectionReceiptClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.Summ1 = Currency::FromRaw(GetSumm(edtSumm[1]->text(), QStringLiteral("Summ1")));
    d.CheckType = CalculationSign();
    Check(d.FNBuildCorrectionReceipt());
    AddResultLines();
}

// Begins the document and stops there, which leaves room for other commands before one of the
// build buttons is used.
void TfmFNOperation2::btnFNBeginCorrectionReceiptClick()
{
    Memo->clear();
    BeginCorrection();
}

// Builds without beginning: unlike the handler with tags, it sends neither the begin command nor
// the reason document.
void TfmFNOperation2::btnFNBuildCorrectionReceipt2Click()
{
    Memo->clear();
    BuildCorrection2();
}

void TfmFNOperation2::btnFNBuildCorrectionReceipt3Click()
{
    Memo->clear();
    BuildCorrection3();
}

void TfmFNOperation2::btnFNBuildCorrectionReceipt4Click()
{
    Memo->clear();
    BuildCorrection4();
}
