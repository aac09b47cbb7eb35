/*
 * Searches the serial ports for devices and sets up the shared driver for the chosen one.
 * StartSearch lists the ports and starts a searcher for each one not excluded; these probe on
 * their own threads, while the timer calls UpdateView on the window thread to copy their states
 * into the view. A successful searcher gets one list row holding its COM number, and Next uses
 * that number to find the searcher again. Stopping keeps the searchers, because their results are
 * still needed; they are released at the next start or in the destructor.
 */
#include "wizard/search/fmuSearchDevice.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "platform/Exceptions.h"
#include "shared/DelphiFormat.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/SearchUi.h"

namespace {

// The USB device whose serial ports are never probed.
constexpr int ExcludedVid = 0x0E8D;
constexpr int ExcludedPid = 0x2012;

} // namespace

QDate MinFirmwareDate()
{
    return QDate(2018, 10, 24);
}

TfmSearchDevice::TfmSearchDevice(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(QStringLiteral("Поиск устройств"));

    lblStatus = MakeLabel(QStringLiteral("Поиск устройств..."), this, 12);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    gifProgress = MakeBusyIndicator(this, QSize(160, 16));

    lvDevices = new QListWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDevices->setFont(BoldFont(11));
    KeepSelectionMarked(lvDevices);

    btnStop = new QPushButton(QStringLiteral("Остановить поиск"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStart = new QPushButton(QStringLiteral("Повторить поиск"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    lblNext = MakeLabel(QStringLiteral("Выберите устройство и нажмите \"Далее...\""), this, 12);
    lblNext->setObjectName(QStringLiteral("lblNext"));

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);

    auto *top = new QHBoxLayout;
    top->addWidget(lblStatus, 1);
    top->addWidget(gifProgress);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblNext, 1);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnStart);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(top);
    layout->addWidget(lvDevices, 1);
    layout->addLayout(buttons);

    connect(btnStart, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] {
            // Stops all searchers before StartSearch releases them. Releasing one waits for its
            // thread, so asking them all first lets them wind down side by side.
            StopSearch();
            StartSearch();
        });
    });
    connect(btnStop, &QPushButton::clicked, this, [this] { Guarded(this, [this] { StopSearch(); }); });
    connect(lvDevices, &QListWidget::itemClicked, this, [this] { UpdateNext(); });
    // The selection can also change without a click, by keyboard or when the list is cleared.
    connect(lvDevices, &QListWidget::itemSelectionChanged, this, [this] { UpdateNext(); });
    connect(lvDevices, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
    connect(Timer, &QTimer::timeout, this, [this] { Guarded(this, [this] { UpdateView(); }); });
    Timer->start();
}

TfmSearchDevice::~TfmSearchDevice()
{
    Timer->stop();
    StopSearch();
    // Each searcher waits for its thread as it goes.
    FSearchDevices.clear();
}

void TfmSearchDevice::UpdateNext()
{
    Controller().EnableNext(!lvDevices->selectedItems().isEmpty());
}

void TfmSearchDevice::PageShow()
{
    Controller().EnableNext(false);
    // Frees a port the shared driver may still hold, since the searchers open the ports through
    // instances of their own.
    Driver().Disconnect();
    StartSearch();
}

void TfmSearchDevice::StartSearch()
{
    gifProgress->show();
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    // A selection cleared away also disables "Далее >".
    lvDevices->clear();
    FPorts.clear();
    // Must come before the new searchers are made: releasing an old one waits for its thread, so
    // its probe is over before the same port is opened again.
    FSearchDevices.clear();

    FPorts.EnumPorts();
    for (const TSerialPortRec &port : FPorts) {
        // Only a port of that very device is skipped, not every port that
        // shares its vendor or its product number.
        if (port.vid() == ExcludedVid && port.pid() == ExcludedPid)
            continue;
        if (port.ComNumber < 0)
            continue;
        auto searcher = std::make_shared<TKelvoSearchDevice>();
        TSearchParamsRec params;
        params.PortNumber = port.ComNumber;
        params.Timeout = 300;
        // The parameters go in before Search, which starts the probe that uses them.
        searcher->SetParams(params);
        FSearchDevices.append(searcher);
        searcher->Search();
    }
    Timer->start();
}

void TfmSearchDevice::StopSearch()
{
    for (const ISearchDevicePtr &searcher : FSearchDevices)
        searcher->Stop();
}

void TfmSearchDevice::UpdateView()
{
    // Each state is copied once per refresh, so the finished check and the loop that adds rows
    // work on the same values while the threads go on. Entry i belongs to searcher i.
    QList<TSearchState> states;
    // Stays true when there are no searchers, so a computer without ports shows the search as
    // complete and can repeat it.
    bool finished = true;
    for (const ISearchDevicePtr &searcher : FSearchDevices) {
        states.append(searcher->GetState());
        finished = finished && states.last().Finished;
    }
    if (finished) {
        gifProgress->hide();
        lblStatus->setText(QStringLiteral("Поиск завершен"));
        btnStart->setEnabled(true);
        btnStop->setEnabled(false);
    } else {
        lblStatus->setText(QStringLiteral("Поиск устройств.."));
        btnStart->setEnabled(false);
    }
    for (int i = 0; i < FSearchDevices.size(); ++i) {
        const TSearchState &state = states.at(i);
        // Rows appear as soon as a device answers, while other ports are still being probed. The
        // Added flag keeps a later refresh from listing the device again.
        if (!state.Finished || !state.Succeded || state.Added)
            continue;
        const ISearchDevicePtr &searcher = FSearchDevices.at(i);
        auto *item = new QListWidgetItem(state.Text, lvDevices);
        // Rows stand in the order the devices answered, not in searcher order, so the COM number
        // ties a row to its searcher.
        item->setData(Qt::UserRole, searcher->GetParams().PortNumber);
        // The focus mark only: a new device does not select itself.
        lvDevices->selectionModel()->setCurrentIndex(lvDevices->indexFromItem(item), QItemSelectionModel::NoUpdate);
        searcher->Added();
    }
}

void TfmSearchDevice::CloseEvent()
{
    StopSearch();
}

void TfmSearchDevice::Home()
{
    Controller().EnableNext(true);
    StopSearch();
}

void TfmSearchDevice::Prev()
{
    StopSearch();
    // The button belongs to the controller, so the disabled state set in PageShow must not follow
    // the user to another page.
    Controller().EnableNext(true);
}

void TfmSearchDevice::Next()
{
    StopSearch();
    TController &c = Controller();
    c.NextPageClass = &TfmSelectWorkType::staticMetaObject;
    TKelvo &d = Driver();
    d.Disconnect();
    // Declared ahead of the checks that can throw, so its destructor runs on a return and on an
    // exception alike.
    const TDisconnectOnExit disconnect(d);

    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    if (selected.isEmpty())
        return;
    const int port = selected.first()->data(Qt::UserRole).toInt();
    ISearchDevicePtr searcher;
    // The row holds only the port number; the name, serial number and answering baud rate come
    // from the searcher.
    for (const ISearchDevicePtr &s : FSearchDevices)
        if (s->GetParams().PortNumber == port) {
            searcher = s;
            break;
        }
    if (!searcher)
        return;
    c.KKTName = searcher->GetName();
    c.KKTSN = searcher->GetSerial();

    d.ConnectionType = 0;
    d.ProtocolType = 0;
    d.ComNumber = port;
    // The driver takes a code, not the rate itself: a device that answered at 115200 gives 6.
    d.BaudRate = TKelvoBaudrate::BaudrateToCode(searcher->GetParams().Baudrate);
    // Longer than the 300 ms each searcher is given.
    d.Timeout = 1000;
    // The status request comes first because the firmware date below is read from the driver after
    // it.
    CheckDriverResult(d.GetECRStatus());
    const QDateTime softDate = TDateTimeToDateTime(d.ECRSoftDate);
    // Only the day counts: firmware of 24 October 2018 passes at whatever time, that of 23 October
    // is refused.
    if (softDate.date() < MinFirmwareDate()) {
        // The platform's date-time text leaves out a midnight time.
        QString text = QLocale().toString(softDate.date(), QLocale::ShortFormat);
        if (softDate.time() != QTime(0, 0)) {
            QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
            // Removes the time zone mark, as a QTime has no zone: "HH:mm:ss t" becomes "HH:mm:ss"
            // once trimmed.
            timeFormat.remove(QLatin1Char('t'));
            text += QLatin1Char(' ') + QLocale().toString(softDate.time(), timeFormat.trimmed());
        }
        throw Exception(Format(QStringLiteral("Прошивка ККТ устарела (%s).\r\n Требуется обновить прошивку"), {text}));
    }
}
