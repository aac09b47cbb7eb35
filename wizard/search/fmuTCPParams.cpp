/*
 * Collects the device's address and port, typed or taken from the list that the UDP listener
 * fills, and tests them on the shared driver. PageShow turns the controller's Next button off and
 * starts the listener; CheckConnection turns the button on once a device has answered and its
 * serial number has been read. Leaving by Next, Prev or Home stops the listener, as does the
 * destructor. The driver and the controller carry the results onward, since Next itself does not
 * read the edit fields.
 */
#include "wizard/search/fmuTCPParams.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kelvo/Kelvo.h"
#include "shared/DelphiFormat.h"
#include "wizard/frame/Controller.h"
#include "wizard/frame/IpAddressEdit.h"
#include "wizard/frame/WizardUi.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/registration/WizardConvert.h"
#include "wizard/registration/untDriver.h"
#include "wizard/search/SearchUi.h"
#include "wizard/search/TCPDeviceSearch.h"

namespace {

quint16 GAnnouncementPort = TTCPDeviceSearch::DefaultPort;

// Row data: copies, so a row outlives the listener's items.
enum : int {
    RoleIP = Qt::UserRole,
    RolePort,
};

} // namespace

// The constructor reads this value once, so a change affects only pages created afterwards.
void TfmTCPParams::SetAnnouncementPort(quint16 port)
{
    GAnnouncementPort = port;
}

TfmTCPParams::TfmTCPParams(QWidget *parent) : TParamPage(parent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));

    lbl1 = MakeLabel(QStringLiteral("IP адрес:"), this, 10, false);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtIP = new IpAddressEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    edtIP->setFixedWidth(150);
    lblPort = MakeLabel(QStringLiteral("Порт:"), this, 10, false);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    edtTCPPort = new QLineEdit(QStringLiteral("7779"), this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setFixedWidth(80);
    DigitsOnly(edtTCPPort);
    btnCheckConnection = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheckConnection->setObjectName(QStringLiteral("btnCheckConnection"));
    lblInfo = MakeLabel(QString(), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    // Room for the found device's text, wrapped into five lines when the
    // window is at its narrowest; the list gives way.
    lblInfo->setMinimumHeight(QFontMetrics(lblInfo->font()).lineSpacing() * 5 + 4);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl2 = MakeLabel(QStringLiteral("Устройства в сети (поиск по UDP) :"), this, 10, false);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    gifProgress = MakeBusyIndicator(this, QSize(120, 14));

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setColumnCount(3);
    ListView->setHeaderLabels({QStringLiteral("Зав.Номер"), QStringLiteral("IP адрес"), QStringLiteral("Порт")});
    ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->header()->setSectionsClickable(false);
    ListView->header()->setSectionsMovable(false);
    ListView->header()->setStretchLastSection(true);
    ListView->setColumnWidth(0, 150);
    ListView->setColumnWidth(1, 120);
    KeepSelectionMarked(ListView);

    auto *edits = new QGridLayout;
    edits->addWidget(lbl1, 0, 0);
    edits->addWidget(edtIP, 0, 1);
    edits->addWidget(lblPort, 1, 0);
    edits->addWidget(edtTCPPort, 1, 1, Qt::AlignLeft);
    edits->addWidget(btnCheckConnection, 2, 1, Qt::AlignLeft);
    // The empty third column takes the spare width, which keeps the labels and fields together on
    // the left.
    edits->setColumnStretch(2, 1);
    auto *listTitle = new QHBoxLayout;
    listTitle->addWidget(lbl2);
    listTitle->addWidget(gifProgress);
    listTitle->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(edits);
    layout->addWidget(lblInfo);
    layout->addLayout(listTitle);
    layout->addWidget(ListView, 1);

    FSearch = new TTCPDeviceSearch(GAnnouncementPort, this);
    // The callback captures this and adds rows to ListView, so it must not run once the page is
    // being torn down.
    FSearch->SetOnFound([this](TTCPSearchItem *item) { AddDevice(item); });

    connect(ListView, &QTreeWidget::itemClicked, this, [this] { ListViewClick(); });
    connect(btnCheckConnection, &QPushButton::clicked, this, [this] { Guarded(this, [this] { CheckConnection(); }); });
}

TfmTCPParams::~TfmTCPParams()
{
    // The child widgets are deleted after this body, in the base class destructor, and ListView
    // was created before FSearch. Stopping here ends the search while everything its callback uses
    // still exists.
    FSearch->Stop();
}

// Appends one row per call; the tree owns it. Address and port are also stored as data on column
// 0, where ListViewClick reads them without depending on the displayed text.
void TfmTCPParams::AddDevice(const TTCPSearchItem *Item)
{
    auto *row = new QTreeWidgetItem(ListView, {Item->Serial, Item->IP, QString::number(Item->Port)});
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setData(0, RoleIP, Item->IP);
    row->setData(0, RolePort, Item->Port);
}

void TfmTCPParams::ListViewClick()
{
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    // A Ctrl-click can deselect the row it lands on, leaving nothing to copy.
    if (selected.isEmpty())
        return;
    // Only the fields are filled; the connection is still tested by the button.
    edtIP->setText(selected.first()->data(0, RoleIP).toString());
    edtTCPPort->setText(QString::number(selected.first()->data(0, RolePort).toInt()));
}

void TfmTCPParams::PageShow()
{
    // Stays off until CheckConnection succeeds, even if the fields already hold a usable address.
    Controller().EnableNext(false);
    TKelvo &d = Driver();
    // Replaces the port set in the constructor with the driver's current settings, so the values
    // of the last check reappear when the user returns.
    edtIP->setText(d.ComputerName);
    edtTCPPort->setText(QString::number(int(d.TCPPort)));
    edtIP->setFocus();
    // Rows from an earlier showing are dropped before the listener starts again, so the list holds
    // only devices reported since then.
    ListView->clear();
    d.Disconnect();
    FSearch->Start();
    gifProgress->show();
}

void TfmTCPParams::CheckConnection()
{
    TKelvo &d = Driver();
    // Lives until the function ends, so it covers the early return as well as the successful path.
    const TDisconnectOnExit disconnect(d);
    d.ConnectionType = 6;
    d.ProtocolType = 0;
    // The typed address travels in ComputerName, with UseIPAddress off. All the settings have to
    // be in place before GetECRStatus, the first call that needs the device.
    d.ComputerName = edtIP->text();
    d.UseIPAddress = false;
    d.TCPPort = StrToInt(edtTCPPort->text());
    d.TCPConnectionTimeout = 2000;
    if (d.GetECRStatus() != 0) {
        lblInfo->setText(QStringLiteral("Нет связи с устройством"));
        // An earlier check may have enabled the button, so a failed one has to take that back.
        Controller().EnableNext(false);
        return;
    }
    CheckDriverResult(d.ReadSerialNumber());
    const QString name = QString(d.UDescription).trimmed();
    const QString serial = QString(d.SerialNumber).trimmed();
    // The two %s are filled in order: name "A" and serial "0012" give "Найдено устройство A, Зав.
    // номер: 0012", then the hint on a second line.
    lblInfo->setText(Format(QStringLiteral("Найдено устройство %s, Зав. номер: %s\r\nДля продолжения нажмите \"Далее\""),
                            {name, serial}));
    Controller().KKTName = name;
    Controller().KKTSN = serial;
    Controller().EnableNext(true);
}

// The driver keeps the settings written by the last CheckConnection; only the link is closed
// before the next page takes over.
void TfmTCPParams::Next()
{
    Driver().Disconnect();
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    FSearch->Stop();
}

void TfmTCPParams::Prev()
{
    Driver().Disconnect();
    FSearch->Stop();
    // PageShow turned the button off, and the port type page does not turn it on in its own
    // PageShow, so it is restored before going back.
    Controller().EnableNext(true);
}

void TfmTCPParams::Home()
{
    // The listener runs only while the page is shown.
    FSearch->Stop();
}
