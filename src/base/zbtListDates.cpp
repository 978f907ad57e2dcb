/*
 * Formats stored dates for list columns and filter labels, and computes the lower limit of a "last
 * N units" filter. TListDateFormats::system derives the format strings from the system locale, and
 * callers pass them in. Every function goes through dateTimeToQt, so 0 and values that cannot be
 * decoded give a blank, empty or "()" text.
 */
#include "base/zbtListDates.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
bool isMidnight(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0);
}

TDateTime earliestDate()
{
    TDateTime v = 0;
    encodeDateTime({1, 1, 1}, v);
    return v;
}
} // namespace

TListDateFormats TListDateFormats::system()
{
    const QLocale loc = QLocale::system();
    TListDateFormats f;
    f.date = loc.dateFormat(QLocale::ShortFormat);
    // The long time format carries the time zone ("t"); the list has no use for it.
    static const QRegularExpression zone(u"\\s*t+"_s);
    f.time = loc.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    // The seconds go together with the one separator before them: "HH:mm:ss" becomes "HH:mm".
    static const QRegularExpression seconds(u"[^\\w\\s]?s+"_s);
    f.timeNoSeconds = QString(f.time).remove(seconds).trimmed();
    return f;
}

QString formatListDate(TDateTime value, TDateTime now, const TListDateOptions &opt, const TListDateFormats &fmt)
{
    // The negated test also catches NaN. Values under one day, the zero day included, show as a
    // single space.
    if (!(value >= 1.0))
        return u" "_s;
    const QDateTime dt = dateTimeToQt(value);
    if (!dt.isValid())
        return u" "_s;
    const QLocale loc = QLocale::system();
    const QString &timeFmt = opt.suppressSeconds ? fmt.timeNoSeconds : fmt.time;
    const QString time = loc.toString(dt.time(), timeFmt);
    if (opt.suppressToday) {
        // Calendar days are compared by their integer parts. Now 45000.7 and value 44999.3 are one
        // day apart, which gives "yd " and the time. Future dates, and dates more than seven days
        // back, fall through to the full date.
        const double days = std::floor(now) - std::floor(value);
        if (days == 0)
            return time;
        if (opt.lastDaysPrefixes) {
            if (days == 1)
                return u"yd "_s + time;
            if (days >= 2 && days <= 7)
                return loc.toString(dt.date(), u"ddd"_s) + u' ' + time;
        }
    }
    const QString date = loc.toString(dt.date(), fmt.date);
    // A value at midnight is shown as its date alone.
    return isMidnight(dt) ? date : date + u' ' + time;
}

QString formatDefaultDateTime(TDateTime value, const TListDateFormats &fmt)
{
    const QDateTime dt = dateTimeToQt(value);
    if (!(value >= 1.0) || !dt.isValid())
        return {};
    const QLocale loc = QLocale::system();
    return loc.toString(dt.date(), fmt.date) + u' ' + loc.toString(dt.time(), fmt.time);
}

bool dateLimitBefore(TDateTime now, int count, int unit, TDateTime &limit)
{
    const int n = std::clamp(count, kDateCountMin, kDateCountMax);
    TDateTime v = 0;
    switch (TDateUnit(unit)) {
    case TDateUnit::Hours:
        v = now - n / 24.0;
        break;
    case TDateUnit::Days:
        v = now - n;
        break;
    case TDateUnit::Weeks:
        v = now - 7.0 * n;
        break;
    case TDateUnit::Months:
    case TDateUnit::Years: {
        TDateParts p = decodeDateTime(now);
        if (p.year == 0)
            return false;
        // Month steps work on the index year*12 + month-1. Example: 31 March 2024 minus one month
        // gives index 24289, which is February 2024, and the day is then cut to 29.
        qint64 months = qint64(p.year) * 12 + (p.month - 1) - (unit == int(TDateUnit::Months) ? n : qint64(n) * 12);
        const qint64 year = months / 12;
        if (months < 12) { // before year 1
            limit = earliestDate();
            return true;
        }
        p.year = int(year);
        p.month = int(months % 12) + 1;
        p.day = std::min(p.day, QDate(p.year, p.month, 1).daysInMonth());
        // Month steps keep the time of now; year steps start the limit at midnight.
        if (unit == int(TDateUnit::Years))
            p.hour = p.minute = p.second = p.msec = 0;
        if (!encodeDateTime(p, v))
            return false;
        break;
    }
    default:
        return false;
    }
    // No limit goes below 1 January of year 1.
    limit = std::max(v, earliestDate());
    return true;
}

QString dateLimitLabel(TDateTime limit, const TListDateFormats &fmt)
{
    const QDateTime dt = dateTimeToQt(limit);
    if (!dt.isValid())
        return u"()"_s;
    const QLocale loc = QLocale::system();
    QString text = loc.toString(dt.date(), fmt.date);
    if (!isMidnight(dt))
        text += u' ' + loc.toString(dt.time(), fmt.time);
    return u'(' + text + u')';
}
