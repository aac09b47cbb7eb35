/*
 * Holds the wizard until the device's shift is closed and its documents are sent, and compares the
 * device's clock with the PC's. UpdateState() does the checking: PageShow(), the refresh button
 * and the handlers that close the shift or set the clock all run it. It can leave the connection
 * open while documents wait, so Next() in each of the three derived pages disconnects first. Those
 * pages share everything else and differ in the page they lead to.
 */
#include "wizard/pages/fmuCheckStatus.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "kelvo/Kelvo.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuBeforeCloseFN.h"
#include "wizard/registration/Slip.h"
#include "wizard/pages/fmuEnterSerial.h"
#include "wizard/pages/fmuSelectClientType.h"
#include "wizard/registration/untDriver.h"

namespace {

// Null means the system clock. A function set here replaces the time for every caller of
// WizardNow(), and setting null brings the system clock back.
TNowFunction FNow = nullptr;

} // namespace

QDateTime WizardNow()
{
    return FNow ? FNow() : QDateTime::currentDateTime();
}

void SetNowFunction(TNowFunction now)
{
    FNow = now;
}

// Expects a difference without sign, as UpdateState() passes it. 0 gives the text for equal times,
// 45 gives seconds alone and 125 gives 2 minutes 5 seconds. Minutes are not turned into hours:
// 7200 gives 120 minutes 0 seconds.
QString TimeDiffText(qint64 Seconds)
{
    if (Seconds == 0)
        return QStringLiteral("время совпадает");
    QString text;
    if (Seconds >= 60)
        text = QString::number(Seconds / 60) + QStringLiteral(" мин.");
    return text + QStringLiteral(" ") + QString::number(Seconds % 60) + QStringLiteral(" сек.");
}

TfmCheckStatus::TfmCheckStatus(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmCheckStatus"));
    setWindowTitle(QStringLiteral("Проверка состояния"));
    SetDesignSize(516, 350);

    lblOFDStatus = MakeLabel(QString(), this, 13);
    lblOFDStatus->setObjectName(QStringLiteral("lblOFDStatus"));
    lblOFDStatus->setMinimumHeight(2 * QFontMetrics(lblOFDStatus->font()).height() + 4);
    btnUpdataState = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnUpdataState->setObjectName(QStringLiteral("btnUpdataState"));
    btnCloseSession = new QPushButton(QStringLiteral("Закрыть смену"), this);
    btnCloseSession->setObjectName(QStringLiteral("btnCloseSession"));
    btnSkip = new QPushButton(QStringLiteral("Пропустить проверку..."), this);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    btnSkip->hide();
    bvl1 = new QFrame(this);
    bvl1->setObjectName(QStringLiteral("bvl1"));
    bvl1->setFrameShape(QFrame::HLine);
    bvl1->setFrameShadow(QFrame::Sunken);
    lbl2 = MakeLabel(QStringLiteral("Дата и время в ККТ:"), this, 10, false);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lblTimeKKT = MakeLabel(QString(), this, 10);
    lblTimeKKT->setObjectName(QStringLiteral("lblTimeKKT"));
    lbl4 = MakeLabel(QStringLiteral("Дата и время в ПК:"), this, 10, false);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    lblTimePC = MakeLabel(QString(), this, 10);
    lblTimePC->setObjectName(QStringLiteral("lblTimePC"));
    lblTimeDiffInfo = MakeLabel(QStringLiteral("Разница во времени:"), this, 10, false);
    lblTimeDiffInfo->setObjectName(QStringLiteral("lblTimeDiffInfo"));
    lblTimeDiff = MakeLabel(QString(), this, 10);
    lblTimeDiff->setObjectName(QStringLiteral("lblTimeDiff"));
    btnSyncDateTime = new QPushButton(QStringLiteral("Синхронизировать дату и время"), this);
    btnSyncDateTime->setObjectName(QStringLiteral("btnSyncDateTime"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(lblOFDStatus, 0, 0, 1, 3);
    layout->addWidget(btnUpdataState, 1, 0);
    layout->addWidget(btnCloseSession, 1, 1);
    layout->addWidget(btnSkip, 1, 2, Qt::AlignLeft);
    layout->addWidget(bvl1, 2, 0, 1, 3);
    layout->addWidget(lbl2, 3, 0);
    layout->addWidget(lblTimeKKT, 3, 1, 1, 2);
    layout->addWidget(lbl4, 4, 0);
    layout->addWidget(lblTimePC, 4, 1, 1, 2);
    layout->addWidget(lblTimeDiffInfo, 5, 0);
    layout->addWidget(lblTimeDiff, 5, 1, 1, 2);
    layout->addWidget(btnSyncDateTime, 6, 0, 1, 2, Qt::AlignLeft);
    layout->setRowStretch(7, 1);
    layout->setColumnStretch(2, 1);

    connect(btnUpdataState, &QPushButton::clicked, this, [this] { Guarded(this, [this] { UpdateState(); }); });
    connect(btnCloseSession, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnCloseSessionClick(); }); });
    connect(btnSyncDateTime, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSyncDateTimeClick(); }); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnSkipClick(); }); });
}

void TfmCheckStatus::PageShow()
{
    UpdateState();
}

void TfmCheckStatus::UpdateState()
{
    TKelvo &d = Driver();
    // Stays 0 until the exchange query has answered, so a failure before that point disconnects in
    // the handler below.
    int count = 0;
    try {
        btnSkip->hide();
        CheckDriverResult(d.GetECRStatus());

        // The sum is a full moment, with Date giving the whole days and Time the fraction of a
        // day: 45000 and 0.5 make noon of day 45000.
        const QDateTime kkt = TDateTimeToDateTime(double(d.Date) + double(d.Time));
        const QDateTime pc = WizardNow();
        lblTimeKKT->setText(DateTimeText(kkt));
        lblTimePC->setText(DateTimeText(pc));
        // The sign is dropped, so the text does not tell which clock is ahead. A difference
        // colours the label red but does not hold the user back.
        const qint64 diff = qAbs(kkt.secsTo(pc));
        lblTimeDiff->setText(TimeDiffText(diff));
        SetLabelColor(lblTimeDiff, diff == 0 ? QColor(Qt::darkGreen) : QColor(Qt::red));

        const bool shiftClosed = int(d.ECRMode) == 4;
        btnCloseSession->setEnabled(!shiftClosed);

        d.OFDExchangeSuspended = false;
        CheckDriverResult(d.FNGetInfoExchangeStatus());
        count = d.MessageCount;
        btnUpdataState->setEnabled(count != 0);
        Controller().EnableNext(shiftClosed && count == 0);

        if (!shiftClosed) {
            SetLabelColor(lblOFDStatus, Qt::red);
            lblOFDStatus->setText(QStringLiteral("Внимание! Смена не закрыта.\nПродолжение невозможно"));
        } else if (count <= 0) {
            SetLabelColor(lblOFDStatus, Qt::black);
            lblOFDStatus->setText(QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения"));
            // Repeats the enabling for a count below zero, which this branch treats as nothing
            // left to send although the test for exactly 0 above has just disabled the step.
            Controller().EnableNext(true);
            btnSkip->hide();
        } else {
            SetLabelColor(lblOFDStatus, Qt::red);
            lblOFDStatus->setText(QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\nПродолжение невозможно").arg(count));
            // Skipping is offered only here, with the shift closed and documents waiting; an open
            // shift cannot be passed over.
            btnSkip->show();
        }
    } catch (...) {
        if (count == 0)
            d.Disconnect();
        throw;
    }
    // While documents wait to be sent the connection stays open for them.
    if (count == 0)
        d.Disconnect();
}

void TfmCheckStatus::btnCloseSessionClick()
{
    TKelvo &d = Driver();
    try {
        // Reads the mode afresh, since it may have changed after the page last showed it.
        CheckDriverResult(d.GetECRStatus());
        if (int(d.ECRMode) == 8) {
            CheckDriverResult(d.SysAdminCancelCheck());
            // Each print is waited for before the next command is sent, here and after the report.
            CheckDriverResult(d.WaitForPrinting());
        }
        CheckDriverResult(d.PrintReportWithCleaning());
        CheckDriverResult(d.WaitForPrinting());
    } catch (...) {
        d.Disconnect();
        throw;
    }
    // Drops the connection, one kept open by an earlier UpdateState() included. The call below
    // then queries the device again and decides by the new count whether to keep it.
    d.Disconnect();
    UpdateState();
}

void TfmCheckStatus::btnSyncDateTimeClick()
{
    TKelvo &d = Driver();
    try {
        // The time is taken once for both properties. Two readings around midnight could pair the
        // old date with the new time.
        const TDateTime now = DateTimeToTDateTime(WizardNow());
        d.Date = now;
        d.Time = now;
        CheckDriverResult(d.SetDate());
        // The date is set and confirmed before the time is sent; a failure at either step throws,
        // and the time is then left alone.
        CheckDriverResult(d.ConfirmDate());
        CheckDriverResult(d.SetTime());
    } catch (...) {
        d.Disconnect();
        throw;
    }
    d.Disconnect();
    UpdateState();
}

void TfmCheckStatus::btnSkipClick()
{
    // UpdateState() left the step forward disabled because of the waiting documents, so it is
    // enabled first. Next() is virtual: the derived page disconnects and names its following page,
    // and then the controller is told to move on.
    Controller().EnableNext(true);
    Next();
    Controller().Next();
}

TFmCheckStatusBeforeRegistration::TFmCheckStatusBeforeRegistration(QWidget *parent) : TfmCheckStatus(parent)
{
    setObjectName(QStringLiteral("FmCheckStatusBeforeRegistration"));
}

void TFmCheckStatusBeforeRegistration::Next()
{
    // Needed above all after a skipped check, when documents were still waiting and UpdateState()
    // kept the connection.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmEnterSerial::staticMetaObject;
}

TFmCheckStatusBeforeReRegistration::TFmCheckStatusBeforeReRegistration(QWidget *parent) : TfmCheckStatus(parent)
{
    setObjectName(QStringLiteral("FmCheckStatusBeforeReRegistration"));
}

void TFmCheckStatusBeforeReRegistration::Next()
{
    Driver().Disconnect();
    // Re-registration goes on to the client type, where a first registration asks for the serial
    // number.
    Controller().NextPageClass = &TfmSelectClientType::staticMetaObject;
}

TFmCheckStatusBeforeCloseFN::TFmCheckStatusBeforeCloseFN(QWidget *parent) : TfmCheckStatus(parent)
{
    setObjectName(QStringLiteral("FmCheckStatusBeforeCloseFN"));
}

void TFmCheckStatusBeforeCloseFN::Next()
{
    // The cashier page that follows makes its own use of the driver, so the connection kept for
    // waiting documents ends here.
    Driver().Disconnect();
    Controller().NextPageClass = &TfmBeforeCloseFN::staticMetaObject;
}
