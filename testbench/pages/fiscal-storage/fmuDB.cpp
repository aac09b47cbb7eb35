/*
 * Looks up a document by number in the driver's receipt database and either shows it or prints it.
 * Both buttons go through Lookup, which moves the inputs to the shared driver object, runs the
 * operation it is given and shows the two outputs they have in common. The find button then adds
 * session, sum and text from the same driver object.
 */
#include "testbench/pages/fiscal-storage/fmuDB.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/LangUtils.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/ControlHelpers.h"

namespace {

// The constructor reads the created buttons as [0] and [1], so the order of the rows matters.
const TButtonRow<TfmDB> Buttons[] = {
    {"btnDBFindDocument", "Найти документ", "DBFindDocument", &TfmDB::btnDBFindDocumentClick},
    {"btnDBFindDocumentDBPrintDocument", "Найти и распечатать документ", "DBPrintDocument",
     &TfmDB::btnDBFindDocumentDBPrintDocumentClick},
};

} // namespace

QLabel *AddReceiptDBRows(QWidget *page, QFormLayout *form, QLineEdit *serial, QLineEdit *path)
{
    form->addRow(QStringLiteral("ЗН ФН*:"), serial);
    form->addRow(QStringLiteral("Путь к файлам БД*:"), path);
    // The note is a child of page, which deletes it, but it is in no layout yet; the caller has to
    // place it.
    auto *note = new QLabel(GetRes("* Поля можно оставить пустыми: заводской номер ФН будет прочитан из "
                                   "подключенной ККТ, а путь взят из настроек БД чеков драйвера."),
                            page);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    return note;
}

TfmDB::TfmDB(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDB"));
    setWindowTitle(QStringLiteral("БД чеков"));

    edtDocumentNumber = NewEdit(this, "edtDocumentNumber", false, QStringLiteral("0"));
    edtSerialNumber = NewEdit(this, "edtSerialNumber", false);
    edtDBFilePath = NewEdit(this, "edtDBFilePath", false);
    edtFiscalSign = NewEdit(this, "edtFiscalSign", true);
    edtDateTime = NewEdit(this, "edtDateTime", true);
    edtSessionNumber = NewEdit(this, "edtSessionNumber", true);
    edtSumm = NewEdit(this, "edtSumm", true);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumSize(240, 100);

    auto *inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Номер ФД:"), edtDocumentNumber);
    QLabel *note = AddReceiptDBRows(this, inputs, edtSerialNumber, edtDBFilePath);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 2);
    btnDBFindDocument = created[0];
    btnDBFindDocumentDBPrintDocument = created[1];
    // The two buttons take rows 0 and 1; the empty row 2 takes the spare height and keeps them at
    // the top.
    buttons->setRowStretch(2, 1);

    auto *outputs = new QFormLayout;
    outputs->addRow(QStringLiteral("ФП документа:"), edtFiscalSign);
    outputs->addRow(QStringLiteral("Дата и время ФД:"), edtDateTime);
    outputs->addRow(QStringLiteral("Номер смены:"), edtSessionNumber);
    outputs->addRow(QStringLiteral("Сумма чека:"), edtSumm);
    auto *memoLabel = new QLabel(QStringLiteral("Текст документа:"), this);
    memoLabel->setBuddy(Memo);

    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addLayout(outputs);
    layout->addWidget(memoLabel);
    layout->addWidget(Memo, 1);
    // The wrapped note needs room that the layout's minimum does not count.
    setMinimumSize(460, 380);
}

bool TfmDB::Lookup(int (TKelvo::*Operation)())
{
    // Clearing comes before the number is converted, so neither a bad number nor a failed
    // operation leaves the previous document's values beside the new input.
    for (QLineEdit *e : {edtFiscalSign, edtDateTime, edtSessionNumber, edtSumm})
        e->clear();
    Memo->clear();
    TDriver &d = Driver();
    // Not a number: the conversion error, before anything is sent.
    d.DocumentNumber = StrToInt(edtDocumentNumber->text());
    d.DBFilePath = edtDBFilePath->text();
    d.SerialNumber = edtSerialNumber->text();
    // The operation is a member pointer of TKelvo called on the driver object, which lets finding
    // and printing share this method. A nonzero code only gives false; no error is raised here.
    if ((d.*Operation)() != 0)
        return false;
    edtFiscalSign->setText(d.FiscalSignAsString);
    // A date counts whole days and a time is a fraction of a day, so the sum holds both: 45000 +
    // 0.5 is noon of day 45000.
    edtDateTime->setText(DateTimeToStr(double(d.Date) + double(d.Time)));
    return true;
}

// The session, sum and text are read only after a successful lookup; after a failure the fields
// stay empty as Lookup left them.
void TfmDB::btnDBFindDocumentClick()
{
    if (!Lookup(&TKelvo::DBFindDocument))
        return;
    TDriver &d = Driver();
    edtSessionNumber->setText(QString::number(int(d.SessionNumber)));
    edtSumm->setText(CurrToStr(d.Summ1));
    // The line ends are changed in a copy, so the driver's own text keeps its CR LF pairs.
    Memo->setPlainText(QString(d.StringForPrinting).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The result needs no test because nothing follows. After a successful print only the fiscal sign
// and the date are filled; session, sum and text stay empty.
void TfmDB::btnDBFindDocumentDBPrintDocumentClick()
{
    Lookup(&TKelvo::DBPrintDocument);
}
