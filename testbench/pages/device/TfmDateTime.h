#pragma once

#include "testbench/frame/untPages.h"

class QDateEdit;
class QLabel;
class QTimeEdit;
class QTimer;

// The device's date and time: set from the pickers or from the computer's
// clock, which the page shows every second.
class TfmDateTime : public TPage
{
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget *owner = nullptr);

    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QLabel *lblDateTime;
    QTimer *Timer;

    void btnCurrentDateClick();
    void btnCurrentTimeClick();
    void btnSetDateClick();
    void btnConfirmDateClick();
    void btnSetTimeClick();
    void btnSetCurrentDateTimeClick();
    void TimerTimer();
};
