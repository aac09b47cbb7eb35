/*
 * Queries the receipt database for the documents of one session and then fetches them one at a
 * time until the driver reports the end, an error occurs or the user stops. Both run buttons take
 * this path: StartRun passes the edits to the driver and sends the query, RunDocuments fetches,
 * and a callback handles each document by feeding paper or by writing its total to the memo. The
 * loop stays on the window thread and processes events between documents, which is how a press of
 * the stop button reaches FStopFlag during a run.
 */
#include "testbench/pages/device/fmuDBSession.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/ValueTexts.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fmuDB.h"

namespace {

// The result by which RunDocuments tells the end of the list from a real error.
constexpr int NoMoreDocuments = -41;

// btn1Click lets through the same range, 1 to 4, so a type added here must be added to its test as
// well.
constexpr TValueText DBDocTypes[] = {
    {1, "ПРИХОД"},
    {2, "РАСХОД"},
    {3, "ВОЗВРАТ ПРИХОДА"},
    {4, "ВОЗВРАТ РАСХОДА"},
};

// The constructor finds the stop button by its position, index 2, so a row inserted above it
// changes that index.
const TButtonRow<TfmDBSession> Buttons[] = {
    {"btnDBPrintKL", "Распечатать контрольную ленту", nullptr, &TfmDBSession::btnDBPrintKLClick},
    {"btn1", "Суммы чеков за смену", nullptr, &TfmDBSession::btn1Click},
    // Pressed while a run processes events, outside any action.
    {"btnStopPrintKL", "Прервать", "DBPrintDocument", Guarded(&TfmDBSession::btnStopPrintKLClick)},
};

// name and hint are read as Latin-1, so they must not hold Cyrillic text; text arrives as a
// QString and may.
QLineEdit *Edit(QWidget *parent, const char *name, const char *hint, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(QString::fromLatin1(hint));
    return edit;
}

} // namespace

QString DBDocTypeToStr(int type)
{
    return ValueToText(DBDocTypes, type, "", TextKind::Plain);
}

TfmDBSession::TfmDBSession(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmDBSession"));
    setWindowTitle(QStringLiteral("Контрольная лента"));

    edtSessionNumber = Edit(this, "edtSessionNumber", "SessionNumber", QStringLiteral("1"));
    edtSerialNumber = Edit(this, "edtSerialNumber", "SerialNumber", QString());
    edtDBFilePath = Edit(this, "edtDBFilePath", "DBFilePath", QString());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Номер смены:"), edtSessionNumber);
    QLabel *note = AddReceiptDBRows(this, form, edtSerialNumber, edtDBFilePath);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const QList<QPushButton *> created = AddButtonTable(this, buttons, Buttons, 3);
    btnStopPrintKL = created[2];
    btnStopPrintKL->setEnabled(false);
    buttons->setRowStretch(3, 1);

    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setMinimumSize(240, 100);
    // The wrapped note needs room that the layout's minimum does not count.
    setMinimumSize(460, 340);

    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(Memo, 1);
}

void TfmDBSession::EnableButtons(bool value)
{
    // The base class goes first: its setting of the buttons would otherwise override the line
    // below.
    TReportPage::EnableButtons(value);
    // A run enables "Прервать" again once the buttons are off.
    btnStopPrintKL->setEnabled(false);
}

void TfmDBSession::btnStopPrintKLClick()
{
    // Only raises the flag. RunDocuments sees it after the current document, which is therefore
    // finished.
    FStopFlag = true;
}

bool TfmDBSession::StartRun()
{
    btnStopPrintKL->setEnabled(true);
    // A flag left over from a stopped run would end this one after its first document.
    FStopFlag = false;
    TDriver &d = Driver();
    // Not a number: the conversion error, before anything is sent.
    const int session = StrToInt(edtSessionNumber->text());
    d.SessionNumber = session;
    d.DBFilePath = edtDBFilePath->text();
    d.SerialNumber = edtSerialNumber->text();
    return d.DBQueryDocumentsInSession() == 0;
}

int TfmDBSession::RunDocuments(int (TKelvo::*next)(), const std::function<void()> &onDocument)
{
    TDriver &d = Driver();
    TPageLoop loop(this, FStopFlag);
    int count = 0;
    int result = 0;
    // With three documents the calls return 0, 0, 0 and -41, and the count is 3. A stop pressed
    // during processEvents is seen by the condition of the same pass.
    do {
        result = (d.*next)();
        if (result == 0) {
            ++count;
            onDocument();
        }
        QCoreApplication::processEvents();
    } while (result == 0 && !FStopFlag);
    // The end of the documents is the loop's normal end: the panel shows success.
    if (result == NoMoreDocuments)
        d.ClearResult();
    // An error other than the end of the list stays in the driver as its result, and the documents
    // fetched before it still count.
    return count;
}

void TfmDBSession::btnDBPrintKLClick()
{
    if (!StartRun())
        return;
    TDriver &d = Driver();
    const int count = RunDocuments(&TKelvo::DBPrintNextDocument, [&d] {
        // Feeds two lines after each document to keep it apart from the next one.
        d.StringQuantity = 2;
        d.FeedDocument();
    });
    // Also reached after a stop or an error partway: once something has been printed, the document
    // has to be finished.
    if (count > 0)
        d.FinishDocument();
    else
        ShowMessage(GetRes("Нет найденных документов"), this);
}

void TfmDBSession::btn1Click()
{
    Memo->clear();
    if (!StartRun())
        return;
    TDriver &d = Driver();
    const int count = RunDocuments(&TKelvo::DBGetNextDocument, [this, &d] {
        // Leaves the callback only: a document of another type is not listed, yet RunDocuments has
        // counted it.
        const int type = d.DBDocType;
        if (type < 1 || type > 4)
            return;
        AddText(Format(QStringLiteral("СМЕНА %d/ФД %d"), {int(d.SessionNumber), int(d.DocumentNumber)}));
        // In Delphi's date format the whole part is the day and the fraction the time, so the sum
        // is one moment: 45000 + 0.5 is noon of day 45000.
        AddText(DateTimeToStr(d.Date + d.Time) + QStringLiteral("  КАССОВЫЙ ЧЕК/") + DBDocTypeToStr(type));
        AddText(Format(QStringLiteral("ИТОГ =%.2f"), {Currency(d.Summ1).ToDouble()}));
        AddText(QString());
    });
    if (count == 0)
        ShowMessage(GetRes("Нет найденных документов"), this);
}
