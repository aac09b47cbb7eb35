#pragma once

#include <QStringList>

#include <memory>

#include "server/com/Clients.h"
#include "server/com/TCPServer.h"
#include "server/ports/PrinterPorts.h"
#include "shared/BaseForm.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The server's window: hidden behind a tray icon, it opens as a property
// sheet with the settings, the ports in use and the connected clients. It
// owns the TCP server, and its construction is the server's start-up.
class TfmMain : public TBaseForm
{
    Q_OBJECT
public:
    // Params: the program's parameters; none means the settings come from the
    // registry. Raises when the start-up apply fails.
    explicit TfmMain(const QStringList &Params = {}, QWidget *parent = nullptr);
    ~TfmMain() override;

    QTabWidget *PageControl;
    QWidget *tsCommon;
    QWidget *tsPorts;
    QWidget *tsClients;
    QLabel *Label1;
    QCheckBox *chbTCPEnabled;
    QLabel *lblTCPPort;
    QLineEdit *edtTCPPort;
    QLabel *lblComPort;
    QFrame *Bevel2;
    QLabel *lblTimeout;
    QSpinBox *udTimeout; // its edit is edtTimeout
    QLineEdit *edtTimeout;
    QCheckBox *chbAutoUnlock;
    QCheckBox *chbAutoCancel;
    QTreeWidget *lvPorts;
    QPushButton *btnUnlockPort;
    QTreeWidget *lvClients;
    QLabel *lblClientCount;
    QLineEdit *edtClientCount;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QMenu *PopupMenu;
    QAction *miClose;
    QAction *miProperties;
    QAction *miAbout;

    TTCPServer *Server() const { return FServer.get(); }
    QSystemTrayIcon *TrayIcon() const { return FTrayIcon; }

    void Apply();
    void ShowProperties();
    void SettingsToForm();

    // The message handlers of the list changes (queued to the window thread).
    void WMPortChange(int ID, int ChangeType);
    void WMClientChange(int ID, int ChangeType);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void UpdatePortList();
    void UpdateClientList();
    void AddPortRow(TPrinterPort *Port);
    void FillPortRow(QTreeWidgetItem *Row, TPrinterPort *Port);
    void AddClientRow(TZelmo *Client);
    void UpdateUnlockButton(QTreeWidgetItem *Row);
    QTreeWidgetItem *SelectedPortRow() const;
    void UpdateTCPControls();
    void PortsChanged(TPrinterPort *Sender, TChangeType ChangeType);
    void ClientsChanged(TZelmo *Sender, TChangeType ChangeType);
    void ModifiedClick();
    void chbTCPEnabledClick();
    void edtTimeoutKeyDown();
    void btnOKClick();
    void btnCancelClick();
    void btnUnlockPortClick();
    void miAboutClick();
    void HideWindow();
    QTreeWidgetItem *RowByID(QTreeWidget *List, int ID) const;
    static QString VersionText();

    std::unique_ptr<TTCPServer> FServer;
    QSystemTrayIcon *FTrayIcon = nullptr;
    std::unique_ptr<TPrinterPortsLink> FPortsLink;
    std::unique_ptr<TClientsLink> FClientsLink;
    // The start-up apply stores the settings only when they came from the
    // registry, so a start with switches never overwrites them.
    bool FFromRegistry = true;
    // The port the unlock button stands for: the selected row's, else the
    // one whose lock changed last; 0: none.
    int FButtonPortID = 0;
    bool FStarting = true;
};
