#pragma once

#include <QDateTime>

#include "wizard/frame/ParamPages.h"

class QFrame;
class QLabel;
class QPushButton;

// Makes sure the shift is closed and every document has reached the fiscal
// data operator, and compares the register's clock with the computer's.
class TfmCheckStatus : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckStatus(QWidget *parent = nullptr);

    void PageShow() override;

    void UpdateState();
    void btnCloseSessionClick();
    void btnSyncDateTimeClick();
    void btnSkipClick();

    QLabel *lblOFDStatus = nullptr;
    QPushButton *btnUpdataState = nullptr;
    QPushButton *btnCloseSession = nullptr;
    QPushButton *btnSkip = nullptr;
    QFrame *bvl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lblTimeKKT = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lblTimePC = nullptr;
    QLabel *lblTimeDiffInfo = nullptr;
    QLabel *lblTimeDiff = nullptr;
    QPushButton *btnSyncDateTime = nullptr;
};

class TFmCheckStatusBeforeRegistration : public TfmCheckStatus
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFmCheckStatusBeforeRegistration(QWidget *parent = nullptr);
    void Next() override;
};

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFmCheckStatusBeforeReRegistration(QWidget *parent = nullptr);
    void Next() override;
};

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFmCheckStatusBeforeCloseFN(QWidget *parent = nullptr);
    void Next() override;
};

// The clock difference as the page shows it: "время совпадает" for none,
// else the minutes (from 60 s on) and the seconds.
QString TimeDiffText(qint64 Seconds);
// The computer's clock; tests pin it.
using TNowFunction = QDateTime (*)();
void SetNowFunction(TNowFunction now);
QDateTime WizardNow();
