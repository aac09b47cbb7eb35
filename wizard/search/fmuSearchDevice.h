#pragma once

#include <QList>

#include "wizard/frame/ParamPages.h"
#include "wizard/search/KelvoSearchDevice.h"
#include "wizard/search/SerialPorts.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// "Поиск устройств": probes every serial port at once and lists the
// devices that answer; "Далее >" connects the shared instance to the one
// chosen.
class TfmSearchDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSearchDevice(QWidget *parent = nullptr);
    ~TfmSearchDevice() override;

    void PageShow() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    void StartSearch();
    void StopSearch();
    // The 100 ms refresh of the view.
    void UpdateView();
    const QList<ISearchDevicePtr> &SearchDevices() const { return FSearchDevices; }

    QLabel *lblStatus = nullptr;
    QListWidget *lvDevices = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnStart = nullptr;
    QLabel *lblNext = nullptr;
    QProgressBar *gifProgress = nullptr;
    QTimer *Timer = nullptr;

private:
    void UpdateNext();

    TSerialPorts FPorts;
    QList<ISearchDevicePtr> FSearchDevices;
};

// Firmware dated before this is refused.
QDate MinFirmwareDate();
