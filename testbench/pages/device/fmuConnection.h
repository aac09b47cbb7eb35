#pragma once

#include "testbench/frame/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The driver's connection settings, connect and disconnect, the device's
// exchange parameters per interface, and the three waits. No result is
// examined: the result panel shows how each call went.
class TfmConnection : public TPage
{
    Q_OBJECT
public:
    explicit TfmConnection(QWidget *owner = nullptr);

    void Initialize() override;
    void UpdatePage() override;

    QComboBox *cbPortNumber;
    QComboBox *cbCOMNumber;
    QComboBox *cbBaudRate;
    QSpinBox *seTimeout;
    QLabel *lblTCPPortCode;
    QSpinBox *seTCPPortCode;
    QLabel *lblTCPPortReal;
    QLineEdit *edtTCPPortReal;
    QCheckBox *chkConnected;
    QSpinBox *seConnectionTimeout;
    QPushButton *btnConnect;
    QPushButton *btnDisconnect;
    QPushButton *btnGetExchangeParam;
    QPushButton *btnSetExchangeParam;
    QPushButton *btnWaitConnection;
    QPushButton *btnWaitForPrinting;
    QPushButton *btnWaitForCheckClose;

    void btnConnectClick();
    void btnDisconnectClick();
    void btnGetExchangeParamClick();
    void btnSetExchangeParamClick();
    void chkConnectedClick();
    void btnWaitConnectionClick();
    void btnWaitForPrintingClick();
    void btnWaitForCheckCloseClick();
    // Forced release of port locks; no control of this page runs them.
    void AdminUnlockPort();
    void AdminUnlockPorts();
    // The decoded port of the code box into the real-port box; bound to
    // nothing, so that box follows the code only when the page is shown.
    void edtTCPPortCodeChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cbPortNumberChange();
    int SelectedInterface() const;
    void Wait(int (TKelvo::*operation)());
};
