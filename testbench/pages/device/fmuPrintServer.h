#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The driver's link to a device-sharing server, its port locks, and freeing
// and creating the test bench's driver object. No result is examined.
class TfmPrintServer : public TPage
{
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget *owner = nullptr);

    void Initialize() override;

    QLineEdit *edtComputerName;
    QPushButton *btnComputerName;
    QComboBox *cbCOMNumber;
    QPushButton *btnServerConnect;
    QPushButton *btnServerDisconnect;
    QPushButton *btnLockPort;
    QPushButton *btnUnlockPort;
    QPushButton *btnAdminUnlockPort;
    QPushButton *btnAdminUnlockPorts;
    QPushButton *btnCreateDriver;
    QPushButton *btnDeleteDriver;

    void btnServerConnectClick();
    void btnLockPortClick();
    void btnCreateDriverClick();
    void btnDeleteDriverClick();
    void btnComputerNameClick();
    // Bound to no control.
    void Connect();
    void Disconnect();

protected:
    void showEvent(QShowEvent *event) override;
};
