/*
 * Exports data of the fiscal storage to files in three ways: an archive of a document range, the
 * waiting notifications, and a read-out report. The first two run on the page's own thread as
 * loops of driver calls and process window events between items, so that the stop button can set
 * FStopFlag for the loop to see. The report is made by a worker thread, while the page waits in a
 * local event loop and shows the progress sent to it. All three use the same progress bar and
 * percent label, so each sets the bar's range for itself. Notifications are confirmed to the
 * storage only after their file has been written.
 */
#include "testbench/pages/fiscal-storage/fmuFNArchive.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/Dialogs.h"
#include "shared/CodePages.h"
#include "shared/FileUtils.h"
#include "shared/VersionInfo.h"
#include "testbench/fiscal-data/FNNotificationArchive.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untConvert.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/NotificationRead.h"
#include "testbench/pages/fiscal-storage/fn.uploadreportthread.h"

namespace {

const TButtonRow<TfmFNArchive> ArchiveButtons[] = {
    {"btnReadLastDoc", "Прочитать номер последнего ФД", nullptr, &TfmFNArchive::btnReadLastDocClick},
    {"btnReadFNArchive", "Прочитать и сохранить архив ФН в файл...", "Сохранить архив ФН в файл",
     &TfmFNArchive::btnReadFNArchiveClick},
};

const TButtonRow<TfmFNArchive> NotificationButtons[] = {
    {"btnGetNotificationCount", "Запросить кол-во уведомлений", "Запросить количество уведомлений",
     &TfmFNArchive::btnGetNotificationCountClick},
    {"btnSaveNotifications", "Выгрузить уведомления в файл...", nullptr, &TfmFNArchive::btnSaveNotificationsClick},
};

// Wrapped in Guarded, unlike the rows above: the handler opens and closes its own driver session
// and must hold none while the worker runs.
const TButtonRow<TfmFNArchive> ReportButtons[] = {
    {"UploadArhiveFNbtn", "Сформировать", nullptr, Guarded(&TfmFNArchive::UploadArhiveFNbtnClick)},
};

// The order of the two entries matters: btnReadFNArchiveClick takes filter index 2 as the text
// format and any other index as .crpt.
const QString SaveDialogFilter =
    QStringLiteral("Отчет о считывании ФД (*.crpt)| *.crpt|Отчет о считывании ФД (*.txt)|*.txt");

// Whole percent of part in whole, halves to even.
QString RoundedPercent(qint64 part, qint64 whole)
{
    // A half goes to the even neighbour under the default rounding mode: 1 of 8 is 12.5 and gives
    // "12%", 3 of 8 is 37.5 and gives "38%". The whole must not be 0; the callers see to that.
    return QString::number(qint64(std::nearbyint(double(part) * 100.0 / double(whole)))) + QStringLiteral("%");
}

// Numbers start at 1 and may go up to INT_MAX, which is why the reading loop has its own exit for
// that last value.
QSpinBox *DocumentSpin(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(1, INT_MAX);
    spin->setValue(1);
    return spin;
}

// The field takes free text; it becomes a number only in btnSaveNotificationsClick.
QLineEdit *NotificationEdit(QWidget *parent, const char *name, const QString &hint)
{
    auto *edit = new QLineEdit(QStringLiteral("1"), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(25);
    edit->setToolTip(hint);
    return edit;
}

} // namespace

TfmFNArchive::TfmFNArchive(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmFNArchive"));
    setWindowTitle(QStringLiteral("Архив ФН"));

    auto *archiveBox = new QGroupBox(QStringLiteral("Выгрузка архива ФН (для ЦРПТ)"), this);
    auto *archiveGrid = new QGridLayout(archiveBox);
    seFirstDocumentNumber = DocumentSpin(archiveBox, "seFirstDocumentNumber");
    seLastDocumentNumber = DocumentSpin(archiveBox, "seLastDocumentNumber");
    archiveGrid->addWidget(new QLabel(QStringLiteral("Номер первого ФД:"), archiveBox), 0, 0);
    archiveGrid->addWidget(seFirstDocumentNumber, 0, 1);
    archiveGrid->addWidget(new QLabel(QStringLiteral("Номер последнего ФД:"), archiveBox), 1, 0);
    archiveGrid->addWidget(seLastDocumentNumber, 1, 1);
    chkIncludeMarkingOnly = new QCheckBox(QStringLiteral("Включать только чеки с тегом 1162"), archiveBox);
    chkIncludeMarkingOnly->setObjectName(QStringLiteral("chkIncludeMarkingOnly"));
    archiveGrid->addWidget(chkIncludeMarkingOnly, 2, 0, 1, 2);
    auto *archiveButtons = new QGridLayout;
    AddButtonTable(this, archiveButtons, ArchiveButtons, 2);
    archiveGrid->addLayout(archiveButtons, 0, 2, 2, 1);
    archiveGrid->setColumnStretch(3, 1);

    auto *notificationBox =
        new QGroupBox(QStringLiteral("Отчет о реализации маркированного товара (ФФД 1.2)"), this);
    auto *notificationGrid = new QGridLayout(notificationBox);
    edtFirstNotification = NotificationEdit(notificationBox, "edtFirstNotification",
                                            QStringLiteral("Номер первого уведомления для выгрузки"));
    edtNotificationCount = NotificationEdit(notificationBox, "edtNotificationCount",
                                            QStringLiteral("Количество уведомлений для выгрузки"));
    notificationGrid->addWidget(new QLabel(QStringLiteral("Номер первого увед.:"), notificationBox), 0, 0);
    notificationGrid->addWidget(edtFirstNotification, 0, 1);
    notificationGrid->addWidget(new QLabel(QStringLiteral("Кол-во уведомлений:"), notificationBox), 1, 0);
    notificationGrid->addWidget(edtNotificationCount, 1, 1);
    chkDownloadAll = new QCheckBox(QStringLiteral("Выгрузить все уведомления"), notificationBox);
    chkDownloadAll->setObjectName(QStringLiteral("chkDownloadAll"));
    // Set before the signal is bound, so the handler does not run here; the UpdateForm call at the
    // end of the constructor brings the two edits into line.
    chkDownloadAll->setChecked(true);
    notificationGrid->addWidget(chkDownloadAll, 2, 0, 1, 2);
    auto *notificationButtons = new QGridLayout;
    AddButtonTable(this, notificationButtons, NotificationButtons, 2);
    notificationGrid->addLayout(notificationButtons, 0, 2, 2, 1);
    notificationGrid->setColumnStretch(3, 1);
    Bind(chkDownloadAll, &QCheckBox::toggled, &TfmFNArchive::chkDownloadAllClick);

    auto *reportBox = new QGroupBox(QStringLiteral("Отчет о считывании ФД для ФФД 1.2 (файлы .fnc и .txt)"), this);
    auto *reportGrid = new QGridLayout(reportBox);
    AddButtonTable(this, reportGrid, ReportButtons, 1);
    reportGrid->setColumnStretch(1, 1);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    lblPercent = new QLabel(QStringLiteral("0%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    // Sized for the longest text, in the form with a space that ReportMessage writes, so the row
    // does not shift as the digits grow.
    lblPercent->setMinimumWidth(lblPercent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 4);
    btnStop = new QPushButton(QStringLiteral("Прервать"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    Bind(btnStop, &QPushButton::clicked, &TfmFNArchive::btnStopClick);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(lblPercent);
    progressRow->addWidget(btnStop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(archiveBox);
    layout->addWidget(notificationBox);
    layout->addWidget(reportBox);
    layout->addLayout(progressRow);
    layout->addStretch(1);
    UpdateForm();
}

// Builds the name proposed for the archive. Serial " 1234 " with documents 1 to 25 gives
// "Arc_0000000000001234_01_25". The widths are minimums, so a larger number is not cut: document
// 150 stays "150".
QString TfmFNArchive::GetDefaultFileName(const QByteArray &Serial, int First, int Last)
{
    const int64_t serial = StrToInt64(AnsiToText(Serial).trimmed());
    return QStringLiteral("Arc_%1_%2_%3")
        .arg(serial, 16, 10, QLatin1Char('0'))
        .arg(First, 2, 10, QLatin1Char('0'))
        .arg(Last, 2, 10, QLatin1Char('0'));
}

// The version is kept in a different table field depending on the model. Model 19 is tested first,
// so it takes its own field whatever IsModelType2 says. The session object lives until the return,
// so the model query and the table read belong to one session.
uint8_t TfmFNArchive::GetFFDVersion()
{
    TDriver &d = Driver();
    auto s = d.session();
    int value = 0;
    if (d.GetModelID() == 19)
        value = d.ReadTableInt(10, 1, 4);
    else if (d.IsModelType2())
        value = d.ReadTableInt(10, 1, 29);
    else
        value = d.ReadTableInt(17, 1, 17);
    return uint8_t(value & 0xFF);
}

// The base class goes first, so whatever it does to btnStop, the button ends up disabled once the
// page is enabled again. On false nothing is added here; the reading loops switch the button on
// themselves.
void TfmFNArchive::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    if (value)
        btnStop->setEnabled(false);
}

void TfmFNArchive::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfmFNArchive::FormShow()
{
    UpdateForm();
}

void TfmFNArchive::chkDownloadAllClick()
{
    UpdateForm();
}

// First number and count apply only to a partial export, so they are open for editing only while
// chkDownloadAll is unticked.
void TfmFNArchive::UpdateForm()
{
    const bool single = !chkDownloadAll->isChecked();
    edtFirstNotification->setEnabled(single);
    edtNotificationCount->setEnabled(single);
}

// Only raises the flag. The loops look at it between items, so a driver call already under way is
// completed first.
void TfmFNArchive::btnStopClick()
{
    FStopFlag = true;
}

void TfmFNArchive::btnReadLastDocClick()
{
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    seLastDocumentNumber->setValue(d.DocumentNumber);
}

void TfmFNArchive::btnReadFNArchiveClick()
{
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    const QByteArray serial = TextToAnsi(d.SerialNumber);
    const int first = seFirstDocumentNumber->value();
    const int last = seLastDocumentNumber->value();
    QString fileName = GetDefaultFileName(serial, first, last);
    int filterIndex = 1;
    if (!SaveFileDialog(this, fileName, SaveDialogFilter, filterIndex))
        return;
    // Past this check the range holds at least one document, so the divisor of the percentage
    // below is 1 or more.
    if (last < first)
        throw Exception(QStringLiteral("Номер последнего документа не может быть меньше номера первого документа"));

    lblPercent->setText(QStringLiteral("0%"));
    Progress->setRange(0, last - first);
    Progress->setValue(0);
    Check(d.ResetECR());
    // The driver gathers the archive itself: this call begins it, FNReadArchiveItem adds one
    // document at a time and FNSaveArchive writes the result. The page never holds the data, so
    // leaving before the save produces no file.
    Check(d.FNBeginReadArchive());
    btnStop->setEnabled(true);
    // Cleared before the loop, or a stop pressed during an earlier run would end this one at once.
    FStopFlag = false;
    TPageLoop loop(this, FStopFlag);
    for (int i = first; i <= last; ++i) {
        // Stopped: nothing is saved and nothing said.
        if (FStopFlag)
            return;
        d.DocumentNumber = i;
        Check(d.FNReadArchiveItem());
        Progress->setValue(Progress->value() + 1);
        // Counts the documents done, the current one included: for 5 to 8, the label shows 25%
        // after document 5 and 100% after document 8.
        lblPercent->setText(RoundedPercent(qint64(i) - first + 1, qint64(last) - first + 1));
        // Delivers the click on btnStop and repaints the bar; without it the flag could not change
        // while the loop runs.
        QCoreApplication::processEvents();
        // With last equal to INT_MAX the loop condition would hold for any i and the increment
        // would overflow, so the loop is left here.
        if (i == INT_MAX)
            break;
    }
    // Extension and archive type come from the same filter index and must agree: index 2 gives
    // .txt and type 1, the rest .crpt and type 0.
    d.FileName = fileName + (filterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".crpt"));
    d.FNArchiveType = filterIndex == 2 ? 1 : 0;
    d.MarkingOnly = chkIncludeMarkingOnly->isChecked();
    Check(d.FNSaveArchive());
    ShowMessage(QStringLiteral("Файл успешно сохранен"), this);
}

// Begins a notification reading just to learn where it starts and how many are waiting. The two
// numbers go into the edits, ready for a partial export.
void TfmFNArchive::btnGetNotificationCountClick()
{
    TDriver &d = Driver();
    Check(d.FNBeginReadNotifications());
    edtFirstNotification->setText(QString::number(int(d.NotificationNumber)));
    edtNotificationCount->setText(QString::number(int(d.NotificationCount)));
}

// Serves both the reading and the confirming. The maximum is 0 when nothing was wanted; the label
// is then left alone, as the division has no meaning.
void TfmFNArchive::StepProgress()
{
    Progress->setValue(Progress->value() + 1);
    if (Progress->maximum() > 0)
        lblPercent->setText(RoundedPercent(Progress->value(), Progress->maximum()));
}

// The flag is tested before events are processed, so a click handled here takes effect at the next
// call. The exception unwinds the whole export: during reading no file exists yet, during
// confirming the remaining notifications stay unconfirmed.
void TfmFNArchive::NextNotificationStep()
{
    if (FStopFlag)
        throw Exception(QStringLiteral("Прервано пользователем"));
    QCoreApplication::processEvents();
}

// Fills Archive with the waiting notifications, either all of them or those from First on, up to
// Count. First and Count have no effect when All is set.
void TfmFNArchive::ReadNotifications(TFNNotificationArchive &Archive, int First, int Count, bool All)
{
    TDriver &d = Driver();
    lblPercent->setText(QStringLiteral("0%"));
    Progress->setValue(0);
    FStopFlag = false;
    Check(d.FNBeginReadNotifications());
    Progress->setMinimum(0);
    btnStop->setEnabled(true);

    const int waiting = d.NotificationNumber;
    qint64 wanted = All ? qint64(d.NotificationCount) : qint64(Count);
    // When the waiting ones begin after First, the part before them is no longer there and is
    // taken off the count. First 5 and Count 10 mean 5 to 14; if 8 is the first one waiting, 10 -
    // 3 = 7 remain, 8 to 14.
    if (!All && waiting > First)
        wanted -= qint64(waiting) - First;
    // Doubled because a notification moves the bar twice, once when read and once when confirmed:
    // 7 wanted give a maximum of 14. The sum is done in 64 bits and then limited to what the bar
    // accepts.
    Progress->setMaximum(int(qBound<qint64>(0, 2 * wanted, qint64(INT_MAX))));

    TPageLoop loop(this, FStopFlag);
    int number = 0;
    QByteArray data;
    while (ReadNotification(number, data)) {
        // The reading cannot be told where to start, so notifications before First are read and
        // dropped. They take no progress step, as they were not counted in the maximum.
        if (!All && number < First)
            continue;
        Archive.Add(number, data);
        StepProgress();
        // A wanted count of 0 or less never matches: everything waiting is read.
        if (Archive.Notifications().Count() == wanted)
            break;
        NextNotificationStep();
    }
}

void TfmFNArchive::btnSaveNotificationsClick()
{
    TDriver &d = Driver();
    const QByteArray serial = d.ReadTableStr(18, 1, 4);
    const uint8_t ffd = GetFFDVersion();
    const QByteArray rnm = d.ReadTableStr(18, 1, 3);
    const QByteArray program = TextToAnsi(QStringLiteral("Ostrevan: Kelvo ") + GetFileVersionInfoStr());
    auto archive = std::make_unique<TFNNotificationArchive>(program, rnm, serial, ffd);

    // Both texts are converted whatever chkDownloadAll says; ReadNotifications decides whether the
    // numbers are used.
    const int first = StrToInt(edtFirstNotification->text());
    const int count = StrToInt(edtNotificationCount->text());
    ReadNotifications(*archive, first, count, chkDownloadAll->isChecked());
    // A reference into the archive object, which therefore has to live until the confirming loop
    // is done.
    const TNotifications &list = archive->Notifications();
    if (list.Count() == 0)
        return;

    // The list is not empty here, so a first and a last item exist. Notifications 8 to 14 give a
    // name ending in "_8_14".
    QString fileName = DeviceFileName(AnsiToText(serial)) + QStringLiteral("_") +
                       QString::number(list.Items(0)->Number()) + QStringLiteral("_") +
                       QString::number(list.Items(list.Count() - 1)->Number());
    // Cancelling the dialog confirms nothing, so no notification is reported as read without a
    // file.
    if (!SaveFileDialog(this, fileName, QStringLiteral("*.*"), QString(), QStringLiteral("crpt2")))
        return;
    // Written before any confirmation: a stop later leaves the file as it is.
    archive->SaveToFile(fileName);
    TPageLoop loop(this, FStopFlag);
    for (int i = 0; i < list.Count(); ++i) {
        const TNotification *item = list.Items(i);
        // A confirmation names the notification by its number together with its checksum. They go
        // one by one in reading order, so after a failure the earlier ones are confirmed and the
        // later ones are not.
        d.NotificationNumber = item->Number();
        d.CheckSum = int(item->GetCRC());
        Check(d.FNConfirmNotificationRead());
        StepProgress();
        NextNotificationStep();
    }
    archive.reset();
    ShowMessage(QStringLiteral("Файл успешно сохранен"), this);
}

// The percentage is cut, not rounded as in RoundedPercent: document 5 of 8 gives "62 %". The
// product is formed in 64 bits so that large document numbers do not overflow. Last is the divisor
// and must not be 0.
void TfmFNArchive::ReportMessage(int Document, int Last)
{
    Progress->setRange(1, Last);
    Progress->setValue(Document);
    lblPercent->setText(QString::number(qint64(Document) * 100 / Last) + QStringLiteral(" %"));
    repaint();
}

// Returns early only for a complete report with all files written; the other cases gather lines. A
// stop at document 12 with one unwritten file gives three lines: where and why it stopped, what
// the files contain, and the file that failed.
QString TfmFNArchive::OutcomeText(const TUploadOutcome &Outcome, const QString &FileName)
{
    QStringList lines;
    switch (Outcome.Kind) {
    case TUploadOutcome::Complete:
        if (Outcome.NotWritten.isEmpty())
            return QStringLiteral("Файл ") + FileName + QStringLiteral(".fnc успешно сформирован.");
        break;
    case TUploadOutcome::Stopped:
        // A document number of 0 means the stop belongs to no particular document, so none is
        // named.
        if (Outcome.Document > 0)
            lines << QStringLiteral("Выгрузка остановлена на документе %1: %2")
                         .arg(Outcome.Document)
                         .arg(Outcome.Error);
        else
            lines << QStringLiteral("Выгрузка остановлена: %1").arg(Outcome.Error);
        lines << QStringLiteral("В файлы записаны только документы, прочитанные до ошибки.");
        break;
    case TUploadOutcome::NoFiles:
        lines << QStringLiteral("Документ %1: %2.").arg(Outcome.Document).arg(Outcome.Error)
              << QStringLiteral("Файлы отчета не сформированы.");
        break;
    }
    // Both values go into one arg call, so a percent sign with a digit in a file name is not taken
    // for the second placeholder.
    for (const QString &name : Outcome.NotWritten)
        lines << QStringLiteral("Не удалось записать файл %1: %2").arg(name, Outcome.NotWrittenError);
    return lines.join(QLatin1Char('\n'));
}

void TfmFNArchive::RunReport(const QString &FileName)
{
    // The page only waits: no user input, no driver session held, so the
    // worker alone uses the driver; its progress arrives as queued calls.
    bool waitStop = false;
    // TPageLoop needs a flag to refer to. This local one keeps the wait apart from FStopFlag, and
    // nothing here reads it.
    TPageLoop waiting(this, waitStop);
    QEventLoop loop;
    auto worker = std::make_unique<TReportFNC>(this, FileName, [this](int document, int last) {
        ReportMessage(document, last);
    });
    // Connected before the isFinished test. If the worker ends between that test and exec, the
    // queued quit is still delivered once the loop runs, so the wait cannot hang.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The outcome is read only after the thread has fully ended, and copied because the worker is
    // destroyed before the message is shown.
    worker->wait();
    const TUploadOutcome outcome = worker->Outcome();
    worker.reset();
    const QString text = OutcomeText(outcome, FileName);
    if (outcome.Succeeded())
        ShowMessage(text, this);
    else
        MessageDlg(text, mtError, mbOK, this);
}

void TfmFNArchive::UploadArhiveFNbtnClick()
{
    QString serial;
    {
        // The block ends the driver session before the dialog opens and the worker starts; the
        // worker needs the driver to itself.
        TDriver &d = Driver();
        auto s = d.session();
        Check(d.FNGetStatus());
        serial = d.SerialNumber;
    }
    QString fileName = DeviceFileName(serial);
    int filterIndex = 1;
    if (!SaveFileDialog(this, fileName, SaveDialogFilter, filterIndex))
        return;
    RunReport(fileName);
}
