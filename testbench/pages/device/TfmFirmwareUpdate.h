#pragma once

#include "testbench/frame/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// Starts the driver's firmware update after warning about each risk the
// device reports, polls its status and cancels it; a hidden complex update
// from the file beside the program.
class TfmFirmwareUpdate : public TPage
{
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget *owner = nullptr);

    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QComboBox *cbUpdateMethod;
    QPushButton *btnUpdateFirmware;
    QPushButton *btnCancelFirmwareUpdate;
    QLineEdit *edtFWUpdateStatus;
    QPushButton *btnComplexUpdate;
    QTimer *Timer;

    void btnOpenFileClick();
    void btnUpdateFirmwareClick();
    void btnCancelFirmwareUpdateClick();
    void btnComplexUpdateClick();
    void TimerTimer();
    // Installs the USB driver; no control of the page is bound to it.
    void btnDriverInstallClick();

    // Whether the fiscal storage's version text names the format 1.2.
    static bool IsFNCompatibleToFFD12(const QString &Version);

private:
    void CheckFNVersion();
};
