/*
 * Builds the server's window and, in its constructor, brings the server up: settings are loaded,
 * shown in the controls, read back by Apply and handed to the TCP server. Edits only enable the
 * Apply button; the settings and the server change when Apply runs. The port and client lists
 * report changes through callbacks that pass an ID and a change type to the window thread, where
 * the WM handlers look the object up again under the list's lock and adjust one row. Rows carry
 * that ID in the user data of column 0, which ties a row to its port or client.
 */
#include "server/frame/fmuMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "server/com/Zelmo.h"
#include "server/ports/ServerSettings.h"
#include "shared/VersionInfo.h"
#include "shared/WindowPlace.h"
#include "shared/fmuAbout.h"

namespace {

// The program's icon: a device with a "Z" on it.
QIcon MainIcon()
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents, so without this fill the corners outside the rounded
    // square could show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2e, 0x6d, 0xb4));
    p.setPen(QPen(QColor(0x1a, 0x3f, 0x6b), 1.5));
    // The half-pixel origin keeps the outline inside the 32-pixel canvas: the square runs from 2.5
    // to 29.5, and half of the 1.5 pen adds 0.75 on either side.
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("Z"));
    return QIcon(pm);
}

// Makes a flat, read-only table in which one whole row at a time can be selected. The widths
// belong to the first columns in order; a width of zero or less, or a missing one, leaves the
// default. Both callers give one width fewer than there are columns, since the last column
// stretches to fill the rest.
QTreeWidget *MakeList(QWidget *parent, const QString &name, const QStringList &columns, const QList<int> &widths)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            list->setColumnWidth(i, widths[i]);
    list->header()->setStretchLastSection(true);
    return list;
}

QLabel *Heading(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The order of the steps matters. The controls and the two links must exist before SettingsToForm,
// which fills the lists from the links, and the settings must be loaded before it as well. Apply
// comes last because it takes its values from the controls, not from the loaded settings. An
// exception from Apply leaves the constructor, so no window comes into being.
TfmMain::TfmMain(const QStringList &Params, QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zelmo ") + VersionText());
    setWindowIcon(MainIcon());
    CreateControls();

    FPortsLink = std::make_unique<TPrinterPortsLink>();
    FClientsLink = std::make_unique<TClientsLink>();
    FServer = std::make_unique<TTCPServer>();

    // Remembered for Apply: together with FStarting it decides whether the start-up values are
    // written back.
    FFromRegistry = Params.isEmpty();
    if (FFromRegistry)
        ServerSettings.Load();
    else
        ServerSettings.ParseCommandLine(Params);
    // Loaded for both kinds of start. The limits and the peer filter are set before Apply can
    // enable the server, so they are in place for the first connection.
    TransportSettings.Load();
    FServer->Limits = TransportSettings.Limits();
    FServer->Peers = TPeerFilter(TransportSettings.AllowedPeers);

    SettingsToForm();
    FPortsLink->Ports()->UpdateTimers();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // A null FTrayIcon stands for "no notification area" from here on: HideWindow and
        // changeEvent test it to choose between hiding and minimizing.
        FTrayIcon = new QSystemTrayIcon(MainIcon(), this);
        FTrayIcon->setToolTip(QStringLiteral("Zelmo"));
        FTrayIcon->setContextMenu(PopupMenu);
        connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            // The context-menu activation is left out because the menu set above opens for it
            // without help.
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                Guard([this] { ShowProperties(); });
        });
        FTrayIcon->show();
    } else {
        // No notification area: the menu is the window's own.
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &pos) { PopupMenu->popup(mapToGlobal(pos)); });
    }

    // The callbacks may run on other threads and capture this window, so the destructor has to
    // take them back before the window goes.
    FPortsLink->Ports()->SetOnChange([this](TPrinterPort *s, TChangeType t) { PortsChanged(s, t); });
    FClientsLink->Clients()->SetOnChange([this](TZelmo *s, TChangeType t) { ClientsChanged(s, t); });

    Apply();
    // Cleared only after the start-up Apply, which must still see it set.
    FStarting = false;
}

// The callbacks are removed first, so that tearing down the server and the links cannot call into
// a half-destroyed window. The server goes before the links. The members would be destroyed in
// another order if left to the compiler, FClientsLink first and FServer last, hence the explicit
// resets.
TfmMain::~TfmMain()
{
    FPortsLink->Ports()->SetOnChange({});
    FClientsLink->Clients()->SetOnChange({});
    FServer.reset();
    FPortsLink.reset();
    FClientsLink.reset();
    // Deleting the icon by hand is compatible with its having this window as parent: a QObject
    // leaves its parent's child list when it is destroyed, so it is not deleted twice.
    delete FTrayIcon;
    FTrayIcon = nullptr;
}

QString TfmMain::VersionText()
{
    return GetFileVersionInfoStr() + QStringLiteral(" (64-bit)");
}

// Builds the three pages, the button row and the popup menu, then connects the handlers. No
// settings are read here; SettingsToForm supplies the values afterwards, and by then the
// connections are live, so filling the controls runs the same handlers as typing does.
void TfmMain::CreateControls()
{
    auto *root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl);

    // Settings
    tsCommon = new QWidget;
    tsCommon->setObjectName(QStringLiteral("tsCommon"));
    // The page is created without a parent because addTab hands it to the tab widget, which owns
    // it from then on; the same goes for the other two pages.
    PageControl->addTab(tsCommon, QStringLiteral("Параметры"));
    auto *g = new QGridLayout(tsCommon);
    Label1 = Heading(tsCommon, QStringLiteral("Label1"), QStringLiteral("Подключение"));
    g->addWidget(Label1, 0, 0, 1, 3);
    chbTCPEnabled = new QCheckBox(QStringLiteral("Использовать TCP"), tsCommon);
    chbTCPEnabled->setObjectName(QStringLiteral("chbTCPEnabled"));
    g->addWidget(chbTCPEnabled, 1, 0, 1, 3);
    lblTCPPort = new QLabel(QStringLiteral("Порт TCP:"), tsCommon);
    lblTCPPort->setObjectName(QStringLiteral("lblTCPPort"));
    edtTCPPort = new QLineEdit(tsCommon);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    lblTCPPort->setBuddy(edtTCPPort);
    g->addWidget(lblTCPPort, 2, 0);
    g->addWidget(edtTCPPort, 2, 1);
    auto *comRow = new QHBoxLayout;
    lblComPort = Heading(tsCommon, QStringLiteral("lblComPort"), QStringLiteral("COM порт"));
    Bevel2 = new QFrame(tsCommon);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    comRow->addWidget(lblComPort);
    comRow->addWidget(Bevel2, 1);
    g->addLayout(comRow, 3, 0, 1, 3);
    lblTimeout = new QLabel(QStringLiteral("Таймаут блокировки COM порта, c:"), tsCommon);
    lblTimeout->setObjectName(QStringLiteral("lblTimeout"));
    udTimeout = new QSpinBox(tsCommon);
    udTimeout->setObjectName(QStringLiteral("udTimeout"));
    // The box works in whole seconds while the setting is kept in milliseconds; SettingsToForm and
    // Apply convert between the two.
    udTimeout->setRange(0, TServerSettings::MaxCloseTimeoutSec);
    // The spin box creates this edit itself and owns it, so the pointer is valid as long as
    // udTimeout is and must not be deleted separately.
    edtTimeout = udTimeout->findChild<QLineEdit *>();
    edtTimeout->setObjectName(QStringLiteral("edtTimeout"));
    edtTimeout->setMaxLength(5);
    lblTimeout->setBuddy(udTimeout);
    g->addWidget(lblTimeout, 4, 0);
    g->addWidget(udTimeout, 4, 1);
    chbAutoUnlock = new QCheckBox(QStringLiteral("Разблокировать порт при таймауте"), tsCommon);
    chbAutoUnlock->setObjectName(QStringLiteral("chbAutoUnlock"));
    g->addWidget(chbAutoUnlock, 5, 0, 1, 3);
    chbAutoCancel = new QCheckBox(QStringLiteral("Отменить чек при таймауте"), tsCommon);
    chbAutoCancel->setObjectName(QStringLiteral("chbAutoCancel"));
    g->addWidget(chbAutoCancel, 6, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(7, 1);

    // Ports
    tsPorts = new QWidget;
    tsPorts->setObjectName(QStringLiteral("tsPorts"));
    PageControl->addTab(tsPorts, QStringLiteral("Порты"));
    auto *pl = new QVBoxLayout(tsPorts);
    lvPorts = MakeList(tsPorts, QStringLiteral("lvPorts"),
                       {QStringLiteral("Порт"), QStringLiteral("Состояние"), QStringLiteral("Компьютер"),
                        QStringLiteral("PID"), QStringLiteral("Приложение")},
                       {60, 70, 90, 40});
    pl->addWidget(lvPorts);
    btnUnlockPort = new QPushButton(QStringLiteral("Разблокировать порт"), tsPorts);
    btnUnlockPort->setObjectName(QStringLiteral("btnUnlockPort"));
    // Stays off until UpdateUnlockButton finds the port of the given row locked.
    btnUnlockPort->setEnabled(false);
    auto *ub = new QHBoxLayout;
    ub->addStretch();
    ub->addWidget(btnUnlockPort);
    pl->addLayout(ub);

    // Clients
    tsClients = new QWidget;
    tsClients->setObjectName(QStringLiteral("tsClients"));
    PageControl->addTab(tsClients, QStringLiteral("Клиенты"));
    auto *cl = new QVBoxLayout(tsClients);
    lvClients = MakeList(tsClients, QStringLiteral("lvClients"),
                         {QStringLiteral("№"), QStringLiteral("Компьютер"), QStringLiteral("PID"),
                          QStringLiteral("Приложение")},
                         {70, 90, 40});
    cl->addWidget(lvClients);
    auto *cc = new QHBoxLayout;
    lblClientCount = new QLabel(QStringLiteral("Количество клиентов:"), tsClients);
    lblClientCount->setObjectName(QStringLiteral("lblClientCount"));
    edtClientCount = new QLineEdit(tsClients);
    edtClientCount->setObjectName(QStringLiteral("edtClientCount"));
    edtClientCount->setReadOnly(true);
    edtClientCount->setFocusPolicy(Qt::NoFocus);
    edtClientCount->setMaximumWidth(80);
    // Painted in the button colour so that the read-only count does not look like an input field.
    QPalette cp = edtClientCount->palette();
    cp.setColor(QPalette::Base, cp.color(QPalette::Button));
    edtClientCount->setPalette(cp);
    cc->addWidget(lblClientCount);
    cc->addWidget(edtClientCount);
    cc->addStretch();
    cl->addLayout(cc);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("Применить"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    for (QPushButton *b : {btnOK, btnCancel, btnApply}) {
        // In a dialog, Enter presses an auto-default button. With this off, Enter in the timeout
        // field checks the number and does not also press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    miClose = PopupMenu->addAction(QStringLiteral("&Закрыть"));
    miClose->setObjectName(QStringLiteral("miClose"));
    PopupMenu->addSeparator();
    miProperties = PopupMenu->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                        QStringLiteral("&Свойства"));
    miProperties->setObjectName(QStringLiteral("miProperties"));
    PopupMenu->setDefaultAction(miProperties);
    miAbout = PopupMenu->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                   QStringLiteral("О программе..."));
    miAbout->setObjectName(QStringLiteral("miAbout"));

    setMinimumSize(453, 329);
    resize(453, 329);

    // textChanged, unlike textEdited, is also emitted when the program sets the text, which is why
    // SettingsToForm enables Apply as a side effect.
    connect(edtTCPPort, &QLineEdit::textChanged, this, [this] { ModifiedClick(); });
    connect(udTimeout, &QSpinBox::valueChanged, this, [this] { ModifiedClick(); });
    connect(chbAutoUnlock, &QCheckBox::toggled, this, [this] { ModifiedClick(); });
    connect(chbAutoCancel, &QCheckBox::toggled, this, [this] { ModifiedClick(); });
    connect(chbTCPEnabled, &QCheckBox::toggled, this, [this] { chbTCPEnabledClick(); });
    // The spin box takes the edit's keys (it is the edit's focus proxy).
    udTimeout->installEventFilter(this);
    edtTimeout->installEventFilter(this);
    // A row that loses the selection keeps the button until another takes it.
    connect(lvPorts, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (QTreeWidgetItem *row = SelectedPortRow())
            UpdateUnlockButton(row);
    });
    Bind(btnOK, &QPushButton::clicked, &TfmMain::btnOKClick);
    Bind(btnCancel, &QPushButton::clicked, &TfmMain::btnCancelClick);
    Bind(btnApply, &QPushButton::clicked, &TfmMain::Apply);
    Bind(btnUnlockPort, &QPushButton::clicked, &TfmMain::btnUnlockPortClick);
    Bind(miProperties, &QAction::triggered, &TfmMain::ShowProperties);
    Bind(miAbout, &QAction::triggered, &TfmMain::miAboutClick);
    // Goes through closeEvent, so the menu asks the same question about active objects as the
    // window's close button.
    connect(miClose, &QAction::triggered, this, [this] { close(); });
}

void TfmMain::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    KeepWindowOnScreen(this, QSize(453, 329));
}

// Cancelling the receipt at the timeout can be chosen only while unlocking at the timeout is on.
// The disabled box keeps its tick, and Apply stores that tick as it is.
void TfmMain::ModifiedClick()
{
    btnApply->setEnabled(true);
    chbAutoCancel->setEnabled(chbAutoUnlock->isChecked());
}

// Enter: the typed text as the timeout; text that is no number is an error
// and stays on screen.
void TfmMain::edtTimeoutKeyDown()
{
    bool ok = false;
    const int value = edtTimeout->text().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(edtTimeout->text()));
    // setValue clamps to the box's range, so a number above the maximum ends up as the maximum.
    // Apply is enabled explicitly because no valueChanged is emitted when the clamped value equals
    // the present one.
    if (value != udTimeout->value()) {
        udTimeout->setValue(value);
        btnApply->setEnabled(true);
    }
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == udTimeout || watched == edtTimeout) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A filter that returns true stops the event. When Guard returns false the key therefore
        // goes no further, so the spin box cannot react to it by correcting the text; otherwise
        // the key continues to the box as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return !Guard([this] { edtTimeoutKeyDown(); });
    }
    return TBaseForm::eventFilter(watched, event);
}

// Switches the port field and its label with the check box. The background is set by hand from the
// form's palette, so that the field looks grey when off and normal again when on.
void TfmMain::UpdateTCPControls()
{
    const bool on = chbTCPEnabled->isChecked();
    edtTCPPort->setEnabled(on);
    lblTCPPort->setEnabled(on);
    QPalette p = edtTCPPort->palette();
    p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    edtTCPPort->setPalette(p);
}

void TfmMain::chbTCPEnabledClick()
{
    btnApply->setEnabled(true);
    UpdateTCPControls();
}

// Refills the lists and overwrites the controls with the current settings, dropping edits that
// were not applied. A caller that needs the state of the Apply button must save and restore it, as
// ShowProperties does.
void TfmMain::SettingsToForm()
{
    UpdatePortList();
    UpdateClientList();
    chbTCPEnabled->setChecked(ServerSettings.TCPEnabled);
    edtTCPPort->setText(QString::number(ServerSettings.TCPPort));
    UpdateTCPControls();
    // Whole seconds only: a setting of 2500 ms shows as 2, and the next Apply stores 2000.
    udTimeout->setValue(ServerSettings.CloseTimeout / 1000);
    chbAutoUnlock->setChecked(ServerSettings.AutoPortClose);
    chbAutoCancel->setChecked(ServerSettings.AutoRecCancel);
    // Setting the controls enables Apply, as their handlers do.
    ModifiedClick();
}

// Moves the form's values into ServerSettings and the server. There are three outcomes: Update
// returns true and the values stay; it returns false and the previous values come back; or an
// exception switches TCP off and is passed on to the caller.
void TfmMain::Apply()
{
    const TServerSettings saved = ServerSettings;
    bool ok = false;
    const int port = edtTCPPort->text().trimmed().toInt(&ok);
    // Checked before any setting is touched, so a port that is no number leaves both the settings
    // and the running server as they were.
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(edtTCPPort->text()));
    ServerSettings.TCPPort = port;
    ServerSettings.TCPEnabled = chbTCPEnabled->isChecked();
    ServerSettings.CloseTimeout = udTimeout->value() * 1000;
    ServerSettings.AutoPortClose = chbAutoUnlock->isChecked();
    ServerSettings.AutoRecCancel = chbAutoCancel->isChecked();
    try {
        FServer->SetPort(ServerSettings.TCPPort);
        FServer->SetEnabled(ServerSettings.TCPEnabled);
        if (FServer->Update()) {
            btnApply->setEnabled(false);
            // Skipped in one case only, a start with parameters. Once FStarting is false, Apply or
            // OK stores the settings however the program was started, including values that came
            // from the parameters.
            if (!FStarting || FFromRegistry)
                ServerSettings.Save(FStarting);
        } else {
            // The controls are not reset, so the refused values stay on screen and the button
            // stays as it was.
            ServerSettings = saved;
            FServer->SetPort(saved.TCPPort);
            FServer->SetEnabled(saved.TCPEnabled);
        }
        // Runs for accepted and for restored settings alike, so the timers follow whichever values
        // are now in force.
        FPortsLink->Ports()->UpdateTimers();
    } catch (...) {
        ServerSettings.TCPEnabled = false;
        FServer->SetEnabled(false);
        // Off on screen means off on the network.
        if (FServer->Active()) {
            try {
                FServer->Stop();
            } catch (const Exception &) {
            }
        }
        // If the box was ticked, this runs chbTCPEnabledClick, which greys the port field and
        // enables Apply again.
        chbTCPEnabled->setChecked(false);
        throw;
    }
}

// An exception from Apply skips HideWindow, so the window stays open with the faulty input.
void TfmMain::btnOKClick()
{
    Apply();
    HideWindow();
}

void TfmMain::btnCancelClick()
{
    HideWindow();
}

// Qt dialogs call this for Escape. The base version is not called, so Escape does the same as the
// Cancel button.
void TfmMain::reject()
{
    btnCancelClick();
}

void TfmMain::HideWindow()
{
    if (FTrayIcon)
        hide();
    else
        showMinimized(); // without a tray icon a hidden window could not come back
}

void TfmMain::ShowProperties()
{
    // SettingsToForm enables Apply through the control handlers, so the button's state is kept
    // across the call; otherwise opening the window would look like an edit.
    const bool applyEnabled = btnApply->isEnabled();
    SettingsToForm();
    btnApply->setEnabled(applyEnabled);
    showNormal();
    raise();
    activateWindow();
}

void TfmMain::miAboutClick()
{
    ShowAboutBox(this, ApplicationTitle(), {QStringLiteral("Версия: ") + VersionText()});
}

// Closing ends the program, unlike OK and Cancel, which only put the window away. With objects
// still counted the user is asked first, with No as the default button; any answer but Yes ignores
// the event and the server runs on.
void TfmMain::closeEvent(QCloseEvent *event)
{
    if (TObjectCounter::Process().Count() > 0) {
        const int answer = MessageBox(
            this,
            QStringLiteral("There are still active COM objects in this application.  One or more clients may have "
                           "references to these objects, so manually closing ")
                + QStringLiteral("this application may cause those client application(s) to fail.\r\n\r\n"
                                 "Are you sure you want to close this application?"),
            QStringLiteral("COM Server Warning"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL);
        if (answer != IDYES) {
            event->ignore();
            return;
        }
    }
    event->accept();
    QCoreApplication::quit();
}

void TfmMain::changeEvent(QEvent *event)
{
    TBaseForm::changeEvent(event);
    // With a tray icon a minimized window disappears from the taskbar too; ShowProperties brings
    // it back with showNormal.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTrayIcon)
        hide();
}

// Lists

QTreeWidgetItem *TfmMain::RowByID(QTreeWidget *List, int ID) const
{
    // Compares the ID stored in column 0 and not the row's position, as rows come and go
    // independently of the lists. Null when no row has the ID.
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->data(0, Qt::UserRole).toInt() == ID)
            return List->topLevelItem(i);
    return nullptr;
}

// Reads the port's owner, so both paths that lead here hold the list's lock. A free port gets
// empty owner columns, which also wipes the data of the previous owner.
void TfmMain::FillPortRow(QTreeWidgetItem *Row, TPrinterPort *Port)
{
    const bool locked = Port->Locked();
    Row->setText(1, locked ? QStringLiteral("занят") : QStringLiteral("свободен"));
    Row->setText(2, locked ? Port->CompName() : QString());
    Row->setText(3, locked ? QString::number(Port->AppPID()) : QString());
    Row->setText(4, locked ? Port->AppName() : QString());
}

void TfmMain::AddPortRow(TPrinterPort *Port)
{
    auto *row = new QTreeWidgetItem(lvPorts);
    row->setText(0, QStringLiteral("COM %1").arg(Port->PortNumber()));
    row->setData(0, Qt::UserRole, Port->ID());
    FillPortRow(row, Port);
}

void TfmMain::AddClientRow(TZelmo *Client)
{
    TClients *clients = FClientsLink->Clients();
    auto *row = new QTreeWidgetItem(lvClients);
    // IndexOf counts from zero, so the first client is shown as 1.
    row->setText(0, QString::number(clients->IndexOf(Client) + 1));
    row->setData(0, Qt::UserRole, Client->ID());
    row->setText(1, Client->CompName());
    row->setText(2, QString::number(Client->AppPID()));
    row->setText(3, Client->AppName());
}

void TfmMain::UpdatePortList()
{
    TPrinterPorts *ports = FPortsLink->Ports();
    lvPorts->clear();
    ports->Lock();
    for (int i = 0; i < ports->Count(); ++i)
        AddPortRow(ports->Items(i));
    ports->Unlock();
    // Selecting the first row comes after Unlock, because the selection signal leads to
    // UpdateUnlockButton, which takes the lock itself.
    if (lvPorts->topLevelItemCount() > 0) {
        lvPorts->scrollToItem(lvPorts->topLevelItem(0));
        lvPorts->setCurrentItem(lvPorts->topLevelItem(0));
    }
    // Needed for an empty list as well: no row is selected then, and the null row disables the
    // button and clears FButtonPortID.
    UpdateUnlockButton(SelectedPortRow());
}

QTreeWidgetItem *TfmMain::SelectedPortRow() const
{
    const QList<QTreeWidgetItem *> rows = lvPorts->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TfmMain::UpdateClientList()
{
    TClients *clients = FClientsLink->Clients();
    lvClients->clear();
    clients->Lock();
    for (int i = 0; i < clients->Count(); ++i)
        AddClientRow(clients->GetItem(i));
    // Read under the same lock as the rows, so the number shown agrees with the list just built.
    const int count = clients->Count();
    clients->Unlock();
    if (lvClients->topLevelItemCount() > 0) {
        lvClients->scrollToItem(lvClients->topLevelItem(0));
        lvClients->setCurrentItem(lvClients->topLevelItem(0));
    }
    edtClientCount->setText(QString::number(count));
}

// Points the button at the row's port and enables it if that port is locked now. A null row means
// no port: the ID becomes 0 and the button goes off. A port that has left the list counts as not
// locked.
void TfmMain::UpdateUnlockButton(QTreeWidgetItem *Row)
{
    bool locked = false;
    FButtonPortID = Row ? Row->data(0, Qt::UserRole).toInt() : 0;
    if (Row) {
        TPrinterPorts *ports = FPortsLink->Ports();
        ports->Lock();
        if (TPrinterPort *port = ports->ItemByID(FButtonPortID))
            locked = port->Locked();
        ports->Unlock();
    }
    btnUnlockPort->setEnabled(locked);
}

// The port the button was enabled for, so that an enabled button always
// acts, also with no row selected.
void TfmMain::btnUnlockPortClick()
{
    const QTreeWidgetItem *row = SelectedPortRow();
    const int id = row ? row->data(0, Qt::UserRole).toInt() : FButtonPortID;
    if (id == 0)
        return;
    TPrinterPorts *ports = FPortsLink->Ports();
    ports->Lock();
    // Looked up again under the lock, since the port may have been removed after the button was
    // enabled; in that case the click does nothing.
    if (TPrinterPort *port = ports->ItemByID(id))
        port->UnlockPort(0);
    ports->Unlock();
}

// Any thread: only a message goes to the window.
void TfmMain::PortsChanged(TPrinterPort *Sender, TChangeType ChangeType)
{
    // The ID is taken here, while Sender is certain to exist; the queued call may run after the
    // object is gone and so must not hold the pointer. With this window as context, Qt drops calls
    // still pending when the window is destroyed.
    const int id = Sender->ID();
    QMetaObject::invokeMethod(this, [this, id, ChangeType] { WMPortChange(id, ChangeType); }, Qt::QueuedConnection);
}

void TfmMain::ClientsChanged(TZelmo *Sender, TChangeType ChangeType)
{
    const int id = Sender->ID();
    QMetaObject::invokeMethod(this, [this, id, ChangeType] { WMClientChange(id, ChangeType); }, Qt::QueuedConnection);
}

// Messages arrive late, so the list may have moved on. A port inserted and removed before its
// message is handled yields no object and gets no row; a port already listed by UpdatePortList is
// not added twice. A change shows the port's state at this moment, not the one at sending.
void TfmMain::WMPortChange(int ID, int ChangeType)
{
    TPrinterPorts *ports = FPortsLink->Ports();
    ports->Lock();
    TPrinterPort *port = ports->ItemByID(ID);
    QTreeWidgetItem *row = RowByID(lvPorts, ID);
    switch (ChangeType) {
    case ctInsert:
        if (port && !row)
            AddPortRow(port);
        break;
    case ctRemove:
        // Deleting the item takes it out of the tree, and deleting null does nothing. The pointer
        // is cleared because the button logic below tests it again.
        delete row;
        row = nullptr;
        break;
    case ctChange:
        if (port && row)
            FillPortRow(row, port);
        break;
    }
    ports->Unlock();
    // The button follows the selected row; with none, the port that changed.
    if (QTreeWidgetItem *selected = SelectedPortRow())
        UpdateUnlockButton(selected);
    else if (ChangeType == ctChange && row)
        UpdateUnlockButton(row);
    else
        UpdateUnlockButton(RowByID(lvPorts, FButtonPortID));
}

// Insertions and removals follow the same rules as for ports. Another change type alters no row,
// but the count is refreshed for it too.
void TfmMain::WMClientChange(int ID, int ChangeType)
{
    TClients *clients = FClientsLink->Clients();
    clients->Lock();
    if (ChangeType == ctInsert) {
        if (TZelmo *client = clients->ItemByID(ID); client && !RowByID(lvClients, ID))
            AddClientRow(client);
    } else if (ChangeType == ctRemove) {
        delete RowByID(lvClients, ID);
    }
    const int count = clients->Count();
    clients->Unlock();
    edtClientCount->setText(QString::number(count));
}
