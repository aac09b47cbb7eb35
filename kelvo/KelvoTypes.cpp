/*
 * Formats Currency as text and converts between QDateTime and the day count of TDateTime.
 */
#include "kelvo/KelvoTypes.h"

#include <QTimeZone>

QString Currency::ToString() const
{
    const bool negative = FRaw < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t value from overflowing.
    const uint64_t abs = negative ? uint64_t(0) - uint64_t(FRaw) : uint64_t(FRaw);
    QString text = QString::number(abs / Scale);
    uint64_t frac = abs % Scale;
    if (frac != 0) {
        // The padding keeps the decimal place: raw 120050 leaves 50, padded to "0050" and trimmed
        // to "005", giving "12.005".
        QString digits = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

namespace {
const QDateTime &Epoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}
} // namespace

TDateTime DateTimeToTDateTime(const QDateTime &value)
{
    // Calendar arithmetic without zone shifts: local wall-clock time.
    const qint64 days = Epoch().date().daysTo(value.date());
    const double dayFraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction is subtracted, yet still counts forward from midnight:
    // 1899-12-29 06:00 becomes -1.25, which TDateTimeToDateTime splits into day -1 and 0.25.
    return days >= 0 ? days + dayFraction : days - dayFraction;
}

QDateTime TDateTimeToDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const qint64 ms = std::llround(std::fabs(value - whole) * 86400000.0);
    QDate date = Epoch().date().addDays(qint64(whole));
    // A fraction just under 1 can round to 86400000 ms, which is no valid time, so it is capped at
    // 23:59:59.999.
    QTime time = QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399999)));
    return QDateTime(date, time);
}
