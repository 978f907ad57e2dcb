/*
 * Converts between date parts, Qt date-times and the day-count doubles kept in files, and holds
 * the replaceable clock that nowDate reads. Encoding counts days from the zero day through Julian
 * day numbers and adds the time of day as a fraction. Decoding reverses this and returns all-zero
 * parts for values it cannot map.
 */
#include "base/zbtClock.h"

#include <QDate>

#include <cmath>

namespace {
constexpr qint64 kJulianDayOfZero = 2415019; // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;

SystemClock g_systemClock;
IClock *g_clock = &g_systemClock;
} // namespace

bool encodeDateTime(const TDateParts &p, TDateTime &out)
{
    if (p.year < 1 || p.year > 9999 || !QDate::isValid(p.year, p.month, p.day))
        return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 || p.msec < 0
        || p.msec > 999)
        return false;
    const qint64 days = QDate(p.year, p.month, p.day).toJulianDay() - kJulianDayOfZero;
    const qint64 ms = ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
    const double t = double(ms) / double(kMsPerDay);
    // Before the zero day the fraction is subtracted, so its size still gives the time of day;
    // decodeDateTime reads it back with fabs.
    out = days < 0 ? double(days) - t : double(days) + t;
    return true;
}

TDateParts decodeDateTime(TDateTime v)
{
    TDateParts p;
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return p;
    qint64 days = qint64(std::trunc(v));
    // Example: 1.5 gives day 1, which is 1899-12-31, and 43200000 ms, which is 12:00.
    qint64 ms = std::llround(std::fabs(v - double(days)) * double(kMsPerDay));
    // Rounding can turn a fraction near 1 into a full day of milliseconds. That day then carries
    // into the next day, away from zero.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += v < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(days + kJulianDayOfZero);
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

TDateTime dateTimeFromQt(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const QDate d = dt.date();
    const QTime t = dt.time();
    TDateTime v = 0;
    encodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()}, v);
    return v;
}

QDateTime dateTimeToQt(TDateTime v)
{
    // Zero is the no-date value; like parts decoded with year 0, it gives an invalid QDateTime.
    if (v == 0)
        return {};
    const TDateParts p = decodeDateTime(v);
    if (p.year == 0)
        return {};
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

IClock &appClock()
{
    return *g_clock;
}

void setAppClock(IClock *c)
{
    g_clock = c ? c : &g_systemClock;
}

TDateTime nowDate()
{
    return dateTimeFromQt(g_clock->now());
}
