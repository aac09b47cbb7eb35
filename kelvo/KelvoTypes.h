#pragma once

#include <QDateTime>
#include <QString>
#include <cmath>
#include <compare>
#include <cstdint>

// The value types of the driver's properties.
using Integer = int32_t;
// Window handles: 64 bits.
using Int64 = int64_t;
using WideString = QString;
using WordBool = bool;
using Double = double;
// Days since 1899-12-30, the fraction is the time of day.
using TDateTime = double;
using OleVariant = QVariant;

// Money with four decimals: a 64-bit integer scaled by 10000.
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Rounds half away from zero to the fourth decimal.
    explicit Currency(double value) : FRaw(std::llround(value * Scale)) {}
    explicit constexpr Currency(int units) : FRaw(int64_t(units) * Scale) {}

    static constexpr Currency FromRaw(int64_t raw)
    {
        Currency c;
        c.FRaw = raw;
        return c;
    }

    constexpr int64_t Raw() const { return FRaw; }
    double ToDouble() const { return double(FRaw) / Scale; }
    // Whole units, truncated toward zero.
    constexpr int64_t Units() const { return FRaw / Scale; }
    // "12.3456", "-0.5": the shortest text with "." that gives the value back.
    QString ToString() const;

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr Currency operator+(Currency o) const { return FromRaw(FRaw + o.FRaw); }
    constexpr Currency operator-(Currency o) const { return FromRaw(FRaw - o.FRaw); }
    constexpr Currency operator-() const { return FromRaw(-FRaw); }
    Currency &operator+=(Currency o) { FRaw += o.FRaw; return *this; }
    Currency &operator-=(Currency o) { FRaw -= o.FRaw; return *this; }

private:
    int64_t FRaw = 0;
};

// TDateTime <-> QDateTime (local time, no zone), milliseconds kept.
TDateTime DateTimeToTDateTime(const QDateTime &value);
QDateTime TDateTimeToDateTime(TDateTime value);
