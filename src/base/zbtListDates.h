#pragma once
// Date texts of the bookmark list and the lower limit of the date filter. GUI-free: formats come from the
// system locale, "now" is passed in.

#include "base/zbtClock.h"

#include <QString>

struct TListDateOptions
{
    bool suppressToday = true; // "SuppressDateToday": today shows the time only
    bool lastDaysPrefixes = true; // "useLastDaysPrefixes": "yd " and the weekday for the last week
    bool suppressSeconds = false; // "suppressSeconds"
};

// The locale's formats as the list uses them: short date, long time without a time-zone part, and the
// long time without its seconds field.
struct TListDateFormats
{
    QString date;
    QString time;
    QString timeNoSeconds;
    static TListDateFormats system();
};

// formatListDate: " " for no date (below 1.0); else date and time (the time left out at midnight); today the
// time only, yesterday "yd " + time, two to seven days ago the short weekday name + " " + time (whole days
// compared). With suppressSeconds the time is written without seconds (a date-only text is left alone).
QString formatListDate(TDateTime value, TDateTime now, const TListDateOptions &opt, const TListDateFormats &fmt);
// The same in the full default format (date and long time), for hints.
QString formatDefaultDateTime(TDateTime value, const TListDateFormats &fmt);

enum class TDateUnit : int { Hours = 0, Days = 1, Weeks = 2, Months = 3, Years = 4 };
constexpr int kDateCountMin = 1;
constexpr int kDateCountMax = 9999;

// The lower limit of "in the past count units": hours, days and weeks subtract exact time; months go back
// calendar months with the day clamped to the target month, time kept; years go back calendar years with the
// day clamped (29 February becomes 28 February) and the time dropped. The count is clamped to 1..9999 and the
// result to 0001-01-01 00:00. An unknown unit gives no value (the caller keeps its limit).
bool dateLimitBefore(TDateTime now, int count, int unit, TDateTime &limit);
// "(" + limit + ")" in the short date and long time format, the time left out at midnight.
QString dateLimitLabel(TDateTime limit, const TListDateFormats &fmt);
