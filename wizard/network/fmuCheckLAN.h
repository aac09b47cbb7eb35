#pragma once

#include <memory>

#include "wizard/frame/ParamPages.h"

class QLabel;
class QPushButton;
class QTimer;
class TCheckLANWorkTask;

// The network check page, once per interface: runs the check each time it
// is shown and on "Повторить"; the wizard's navigation and the driver
// settings stay locked until the check has ended.
class TfmCheckLAN : public TParamPage
{
    Q_OBJECT
public:
    TfmCheckLAN(QWidget *parent, const char *Name, const QString &Caption);
    ~TfmCheckLAN() override;

    void PageShow() override;
    void Next() override;

    void Start();
    void Stop();
    TCheckLANWorkTask &Task() { return *FTask; }

    QLabel *lblStatus = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QTimer *Timer = nullptr;

private:
    void Refresh();
    void TaskCompleted();
    static void LockNavigation(bool Locked);

    std::unique_ptr<TCheckLANWorkTask> FTask;
    bool FChecking = false; // from the start until the completion step
};
