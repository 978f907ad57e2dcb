#pragma once
// Date values as the data file and the settings keep them, and the clock every date decision reads.

#include <QDateTime>

// Days since 1899-12-30 00:00 local time; the fraction is the time of day; 0 means no date.
using TDateTime = double;

struct TDateParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// Pure calendar arithmetic, no time-zone conversion: the values are local wall-clock times.
bool encodeDateTime(const TDateParts &p, TDateTime &out);
TDateParts decodeDateTime(TDateTime v);
TDateTime dateTimeFromQt(const QDateTime &dt);
QDateTime dateTimeToQt(TDateTime v);

// The clock every date decision reads, so tests can set the time.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public IClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The process-wide clock; tests replace it with a fake.
IClock &appClock();
void setAppClock(IClock *c); // nullptr restores the system clock
TDateTime nowDate();
