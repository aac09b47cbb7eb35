/*
 * Sets the device's date and time from two pickers or from the computer's clock. The handlers turn
 * Qt values into TDateTime numbers with DateValue and TimeValue, store them in the driver's Date
 * or Time and then call the matching operation. The date takes two operations, SetDate and
 * ConfirmDate, which have a button each; the combined button runs both and then SetTime. A timer
 * refreshes the clock label without touching the device.
 */
#include "testbench/pages/device/TfmDateTime.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "kelvo/KelvoTypes.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

// The first row only fills the picker; the device gets the date when one of the other two is
// pressed.
const TButtonRow<TfmDateTime> DateButtons[] = {
    {"btnCurrentDate", "Текущая дата", nullptr, Guarded(&TfmDateTime::btnCurrentDateClick)},
    {"btnSetDate", "Установить дату", nullptr, &TfmDateTime::btnSetDateClick},
    {"btnConfirmDate", "Подтвердить дату", nullptr, &TfmDateTime::btnConfirmDateClick},
};

const TButtonRow<TfmDateTime> TimeButtons[] = {
    {"btnCurrentTime", "Текущее время", nullptr, Guarded(&TfmDateTime::btnCurrentTimeClick)},
    {"btnSetTime", "Установить время", nullptr, &TfmDateTime::btnSetTimeClick},
};

const TButtonRow<TfmDateTime> NowButtons[] = {
    {"btnSetCurrentDateTime", "Установить текущие дату и время", nullptr, &TfmDateTime::btnSetCurrentDateTimeClick},
};

// TDateTime counts days from 30 December 1899: that day is 0, 1 January 1900 is 2 and 1 January
// 2000 is 36526.
TDateTime DateValue(const QDate &date)
{
    return TDateTime(QDate(1899, 12, 30).daysTo(date));
}

// The time is a fraction of a day in whole seconds: 06:00:00 gives 21600 / 86400.0 = 0.25. The
// divisor must stay a floating-point number, or the integer division would give 0.
TDateTime TimeValue(const QTime &time)
{
    return QTime(0, 0).secsTo(time) / 86400.0;
}

// The user's long time without a zone.
QString LongTimeFormat()
{
    // In Qt's patterns "t" stands for the time zone, so "HH:mm:ss t" becomes "HH:mm:ss" once the
    // letter and the space before it are gone.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// N comes from the table itself, so a row can be added without changing a count. Adding the field
// to the grid also moves it from the page into the group box.
template <std::size_t N>
QGroupBox *ButtonGroup(TfmDateTime *page, const char *title, QWidget *field, const TButtonRow<TfmDateTime> (&rows)[N])
{
    auto *group = new QGroupBox(QString::fromUtf8(title), page);
    auto *grid = new QGridLayout(group);
    grid->addWidget(field, 0, 0);
    AddButtonTable(page, grid, rows, int(N) + 1);
    return group;
}

} // namespace

TfmDateTime::TfmDateTime(QWidget *owner) : TPage(owner)
{
    setObjectName(QStringLiteral("fmDateTime"));
    setWindowTitle(QStringLiteral("Дата и время"));

    const QDateTime now = QDateTime::currentDateTime();
    dtpDate = new QDateEdit(now.date(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(now.time(), this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(LongTimeFormat());

    lblDateTime = new QLabel(this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *nowGroup = new QGroupBox(QStringLiteral("Текущие дата и время"), this);
    auto *nowGrid = new QGridLayout(nowGroup);
    nowGrid->addWidget(lblDateTime, 0, 0);
    AddButtonTable(this, nowGrid, NowButtons, 2);

    auto *layout = new QVBoxLayout;
    layout->addWidget(ButtonGroup(this, "Дата", dtpDate, DateButtons));
    layout->addWidget(ButtonGroup(this, "Время", dtpTime, TimeButtons));
    layout->addWidget(nowGroup);
    layout->addStretch(1);
    auto *page = new QHBoxLayout(this);
    page->addLayout(layout);
    page->addStretch(1);

    // Runs from the start, whether the page is shown or not.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfmDateTime::TimerTimer);
    Timer->start();
    // Called once by hand, so the label is filled at once and not only after the first second.
    TimerTimer();
}

void TfmDateTime::TimerTimer()
{
    // The clock is read once for both parts, so the date and the time shown belong to the same
    // moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    const QLocale locale;
    lblDateTime->setText(locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ")
                         + locale.toString(QTime(t.hour(), t.minute(), t.second()), LongTimeFormat()));
}

void TfmDateTime::btnCurrentDateClick()
{
    dtpDate->setDate(QDate::currentDate());
}

void TfmDateTime::btnCurrentTimeClick()
{
    dtpTime->setTime(QTime::currentTime());
}

void TfmDateTime::btnSetDateClick()
{
    Driver().Date = DateValue(dtpDate->date());
    Driver().SetDate();
}

void TfmDateTime::btnConfirmDateClick()
{
    // The date is written again from the picker, so what is confirmed is what the field shows now.
    Driver().Date = DateValue(dtpDate->date());
    Driver().ConfirmDate();
}

void TfmDateTime::btnSetTimeClick()
{
    Driver().Time = TimeValue(dtpTime->time());
    Driver().SetTime();
}

void TfmDateTime::btnSetCurrentDateTimeClick()
{
    // The date is taken once, so both steps carry the same one.
    const QDate date = QDate::currentDate();
    TDriver &d = Driver();
    d.Date = DateValue(date);
    // Check leaves the handler when a step fails, so a refused date is not confirmed and the time
    // is not sent.
    Check(d.SetDate());
    d.Date = DateValue(date);
    Check(d.ConfirmDate());
    d.Time = TimeValue(QTime::currentTime());
    Check(d.SetTime());
}
