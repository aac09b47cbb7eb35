/*
 * Groups paper feed, the test run, cutting, continued printing and the control-tape operation on
 * one page. A button whose command needs input has a handler that copies the controls into driver
 * properties and then calls the method; a command without input is bound straight to the driver in
 * the button tables. The properties stay set on the shared driver, so each handler writes those
 * its command depends on just before the call.
 */
#include "testbench/pages/device/fmuPrintOperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/device/TextPrinting.h"

namespace {

const TButtonRow<TfmPrintOperations> FeedButtons[] = {
    {"btnFeedDocument", "Продвинуть документ", "FeedDocument", &TfmPrintOperations::btnFeedDocumentClick},
};

// Starting needs the period from the page, hence a handler; interrupting needs no input and goes
// directly to the driver through UncheckedOp.
const TButtonRow<TfmPrintOperations> TestButtons[] = {
    {"btnTest", "Начать", "Test", &TfmPrintOperations::btnTestClick},
    {"btnInterruptTest", "Прервать", "InterruptTest", UncheckedOp(&TKelvo::InterruptTest)},
};

// Cutting and the tape operation read a combo box first, while ContinuePrint takes nothing from
// the page.
const TButtonRow<TfmPrintOperations> OperationButtons[] = {
    {"btnCutCheck", "Отрезать чек", "CutCheck", &TfmPrintOperations::btnCutCheckClick},
    {"btnContinuePrint", "Продолжить печать", "ContinuePrint", UncheckedOp(&TKelvo::ContinuePrint)},
    {"btnJournalOperation", "Операция с контрольной лентой", "JournalOperation",
     &TfmPrintOperations::btnJournalOperationClick},
};

// Makes a list with its first item selected, so currentIndex is 0 from the start. Callers use the
// index as the value, which makes the order of items part of their meaning.
QComboBox *Combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

} // namespace

TfmPrintOperations::TfmPrintOperations(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmPrintOperations"));
    setWindowTitle(QStringLiteral("Операции"));

    auto *feed = new QGroupBox(QStringLiteral("Продвижение"), this);
    // The quantity is limited to 0..255, the range of one byte.
    seStringQuantity = new QSpinBox(feed);
    seStringQuantity->setObjectName(QStringLiteral("seStringQuantity"));
    seStringQuantity->setRange(0, 255);
    seStringQuantity->setValue(15);
    // The three boxes are independent, so any combination can be fed at once; the receipt and
    // control tapes start ticked, the slip document does not.
    chbUseReceiptRibbon2 = CreateFlagBox(feed, "chbUseReceiptRibbon2", "Чековая лента", true);
    chbUseJournalRibbon2 = CreateFlagBox(feed, "chbUseJournalRibbon2", "Контрольная лента", true);
    chkUseSlipDocument = CreateFlagBox(feed, "chkUseSlipDocument", "Подкладной документ", false);
    auto *ff = new QFormLayout;
    ff->addRow(QStringLiteral("Количество строк:"), seStringQuantity);
    auto *fg = new QGridLayout(feed);
    fg->addLayout(ff, 0, 0);
    fg->addWidget(chbUseReceiptRibbon2, 1, 0);
    fg->addWidget(chbUseJournalRibbon2, 2, 0);
    fg->addWidget(chkUseSlipDocument, 3, 0);
    AddButtonTable(this, fg, FeedButtons, 1);
    fg->setColumnStretch(2, 1);

    auto *test = new QGroupBox(QStringLiteral("Тестовый прогон"), this);
    sePeriod = new QSpinBox(test);
    sePeriod->setObjectName(QStringLiteral("sePeriod"));
    sePeriod->setRange(0, 99);
    sePeriod->setValue(1);
    auto *tf = new QFormLayout;
    tf->addRow(QStringLiteral("Период прогона в минутах:"), sePeriod);
    auto *tg = new QGridLayout(test);
    tg->addLayout(tf, 0, 0);
    auto *tb = new QGridLayout;
    tb->setSpacing(4);
    AddButtonTable(this, tb, TestButtons, 1);
    tg->addLayout(tb, 0, 1);
    tg->setColumnStretch(2, 1);

    auto *operations = new QGroupBox(QStringLiteral("Операции"), this);
    // The order matters to both handlers: index 0 is a full cut and 1 a partial one; index 0
    // prints the control tape and 1 clears it. New or reordered items need the handlers changed
    // too.
    cbCutType = Combo(operations, "cbCutType", {QStringLiteral("полная"), QStringLiteral("неполная")});
    cbJrnOperationType = Combo(operations, "cbJrnOperationType", {QStringLiteral("Печать"), QStringLiteral("Очистка")});
    auto *of = new QFormLayout;
    of->addRow(QStringLiteral("Тип отрезки:"), cbCutType);
    of->addRow(QStringLiteral("Тип операции:"), cbJrnOperationType);
    auto *og = new QGridLayout(operations);
    // The form and the button grid both span rows 0 to 2, so they stand side by side without their
    // rows having to line up.
    og->addLayout(of, 0, 0, 3, 1);
    auto *ob = new QGridLayout;
    ob->setSpacing(4);
    AddButtonTable(this, ob, OperationButtons, 3);
    og->addLayout(ob, 0, 1, 3, 1);
    og->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(feed);
    layout->addWidget(test);
    layout->addWidget(operations);
    layout->addStretch(1);
}

// All three ribbon flags are written on every click, cleared ones as well; otherwise a flag set by
// an earlier command would still be in force.
void TfmPrintOperations::btnFeedDocumentClick()
{
    TDriver &d = Driver();
    d.UseReceiptRibbon = chbUseReceiptRibbon2->isChecked();
    d.UseJournalRibbon = chbUseJournalRibbon2->isChecked();
    d.UseSlipDocument = chkUseSlipDocument->isChecked();
    d.StringQuantity = seStringQuantity->value();
    d.FeedDocument();
}

// The period is in minutes, from 0 to 99, and must reach the driver before Test starts the run.
void TfmPrintOperations::btnTestClick()
{
    TDriver &d = Driver();
    d.RunningPeriod = sePeriod->value();
    d.Test();
}

void TfmPrintOperations::btnCutCheckClick()
{
    TDriver &d = Driver();
    // CutType is a yes/no value: index 0 gives false for a full cut, index 1 gives true for a
    // partial one.
    d.CutType = cbCutType->currentIndex() == 1; // "неполная"
    d.CutCheck();
}

void TfmPrintOperations::btnJournalOperationClick()
{
    TDriver &d = Driver();
    // The index is passed on as the operation number, 0 for printing and 1 for clearing, with no
    // translation.
    d.OperationType = cbJrnOperationType->currentIndex();
    d.JournalOperation();
}
