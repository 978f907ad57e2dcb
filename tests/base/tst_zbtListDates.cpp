// Date texts of the bookmark list and the lower limit of the date filter.
#include "base/zbtListDates.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a TDateTime from calendar fields through encodeDateTime, with the time fields defaulting
// to midnight; v starts at 0 so it holds a defined value before encodeDateTime fills it.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime v = 0;
    encodeDateTime({y, mo, d, h, mi, s}, v);
    return v;
}
// Renders a TDateTime down to milliseconds, so two values that differ only below a millisecond
// compare equal, and a failing QCOMPARE prints readable timestamps instead of raw doubles.
QString text(TDateTime v)
{
    return dateTimeToQt(v).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}
} // namespace

class tst_zbtListDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatListDate_data();
    void formatListDate();
    void systemFormats();
    void dateLimit_data();
    void dateLimit();
    void limitLabel();
};

// Each row is formatted against the same fixed now, 14 March 2026 at 18:00; the three bool columns
// fill TListDateOptions in declaration order.
void tst_zbtListDates::formatListDate_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("today");
    QTest::addColumn<bool>("prefixes");
    QTest::addColumn<bool>("noSeconds");
    QTest::addColumn<QString>("expected");
    // now: Saturday 14 March 2026, 18:00
    QTest::newRow("no date") << 0.0 << true << true << false << u" "_s;
    // Any value below 1.0 counts as no date and gives a single space, not an empty string.
    QTest::newRow("below 1.0") << 0.5 << true << true << false << u" "_s;
    QTest::newRow("today") << at(2026, 3, 14, 14, 5, 9) << true << true << false << u"14:05:09"_s;
    // Midnight today still shows its time, while midnight on any other day shows the date alone
    // (see the date-only row), so the today branch is taken before the date-only rule.
    QTest::newRow("today at midnight") << at(2026, 3, 14) << true << true << false << u"00:00:00"_s;
    // The previous calendar day gets the "yd" prefix when prefixes are on.
    QTest::newRow("yesterday") << at(2026, 3, 13, 14, 5, 9) << true << true << false << u"yd 14:05:09"_s;
    // Days from two to seven back show the weekday abbreviation; 7 March is a Saturday like now
    // and still shows "Sat", so the window includes the seventh day, and 6 March falls back to the
    // full date.
    QTest::newRow("four days ago") << at(2026, 3, 10, 14, 5, 9) << true << true << false << u"Tue 14:05:09"_s;
    QTest::newRow("seven days ago") << at(2026, 3, 7, 8, 0, 0) << true << true << false << u"Sat 08:00:00"_s;
    QTest::newRow("eight days ago") << at(2026, 3, 6, 14, 5, 9) << true << true << false << u"6 Mar 2026 14:05:09"_s;
    QTest::newRow("date only") << at(2025, 12, 24) << true << true << false << u"24 Dec 2025"_s;
    // With prefixes off, yesterday gets the full date and time, not "yd".
    QTest::newRow("no prefixes") << at(2026, 3, 13, 14, 5, 9) << true << false << false << u"13 Mar 2026 14:05:09"_s;
    // With the today flag off, even today's value gets the full date.
    QTest::newRow("today not suppressed")
        << at(2026, 3, 14, 14, 5, 9) << false << true << false << u"14 Mar 2026 14:05:09"_s;
    QTest::newRow("seconds suppressed") << at(2026, 3, 14, 14, 5, 9) << true << true << true << u"14:05"_s;
    QTest::newRow("seconds suppressed, old")
        << at(2020, 1, 2, 3, 4, 5) << true << true << true << u"2 Jan 2020 03:04"_s;
    // A date-only text has no seconds to lose: nothing is cut from the year.
    QTest::newRow("seconds suppressed, date only") << at(2025, 12, 24) << true << true << true << u"24 Dec 2025"_s;
}

void tst_zbtListDates::formatListDate()
{
    QFETCH(double, value);
    QFETCH(bool, today);
    QFETCH(bool, prefixes);
    QFETCH(bool, noSeconds);
    QFETCH(QString, expected);
    // Explicit formats in date, time, timeNoSeconds order keep the expected texts independent of
    // TListDateFormats::system().
    const TListDateFormats fmt {u"d MMM yyyy"_s, u"HH:mm:ss"_s, u"HH:mm"_s};
    const TListDateOptions opt {today, prefixes, noSeconds};
    QCOMPARE(::formatListDate(value, at(2026, 3, 14, 18, 0, 0), opt, fmt), expected);
}

void tst_zbtListDates::systemFormats()
{
    // Whatever the locale: the time has no time-zone part, and the short time really has no seconds
    // (the C locale's short time format carries them).
    const TListDateFormats f = TListDateFormats::system();
    // In Qt format strings 't' is the time-zone letter and 's' the seconds letter, so these checks
    // read the format text, not a formatted time.
    QVERIFY(!f.time.isEmpty());
    QVERIFY(!f.time.contains(u't'));
    QVERIFY(f.time.contains(u's'));
    QVERIFY(!f.timeNoSeconds.contains(u's'));
    QVERIFY(f.timeNoSeconds.contains(u'm'));
}

void tst_zbtListDates::dateLimit_data()
{
    // unit codes follow the row names: 0 hours, 1 days, 2 weeks, 3 months, 4 years.
    QTest::addColumn<double>("now");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("expected");
    const double now = at(2026, 3, 14, 9, 30, 0);
    // One TDateTime unit is one day, so 30 hours is 30 / 24 = 1.25.
    QTest::newRow("hours") << now << 30 << 0 << now - 1.25;
    QTest::newRow("days") << now << 3 << 1 << now - 3;
    QTest::newRow("weeks") << now << 2 << 2 << now - 14;
    // Month steps clamp the day to the target month's last day and keep the time: 31 March 2025
    // minus one month gives 28 February.
    QTest::newRow("month end clamped") << at(2025, 3, 31, 10, 15) << 1 << 3 << at(2025, 2, 28, 10, 15);
    QTest::newRow("month end, leap year") << at(2024, 3, 31, 10, 15) << 1 << 3 << at(2024, 2, 29, 10, 15);
    // 14 months back from February 2026 is one year and two months back: February 2025, then
    // December 2024, time kept.
    QTest::newRow("months across years") << at(2026, 2, 10, 8, 0) << 14 << 3 << at(2024, 12, 10, 8, 0);
    // Year steps drop the time and also clamp 29 February to 28 February in a non-leap year.
    QTest::newRow("29 February, one year") << at(2024, 2, 29, 17, 45) << 1 << 4 << at(2023, 2, 28);
    QTest::newRow("years drop the time") << now << 3 << 4 << at(2023, 3, 14);
    // count is clamped to 1..9999: 0 counts as 1 day and 100000 as 9999 days.
    QTest::newRow("count below 1") << now << 0 << 1 << now - 1;
    QTest::newRow("count above 9999") << now << 100000 << 1 << now - 9999;
    // The limit never goes below 1 January of year 1 at midnight.
    QTest::newRow("before year 1") << now << 9999 << 4 << at(1, 1, 1);
    // 9999 months is 833 years and 3 months; March 2026 minus that gives December 1192, time kept,
    // so the month path does not hit the year-1 floor.
    QTest::newRow("months before year 1") << now << 9999 << 3 << at(1192, 12, 14, 9, 30);
}

void tst_zbtListDates::dateLimit()
{
    QFETCH(double, now);
    QFETCH(int, count);
    QFETCH(int, unit);
    QFETCH(double, expected);
    // limit starts at -1 so a result that never wrote it would fail the comparison.
    TDateTime limit = -1;
    QVERIFY(dateLimitBefore(now, count, unit, limit));
    // Compared as millisecond texts, because the day arithmetic and the calendar arithmetic may
    // differ in the last bits of the double.
    QCOMPARE(text(limit), text(expected));
}

void tst_zbtListDates::limitLabel()
{
    const TListDateFormats fmt {u"d MMM yyyy"_s, u"HH:mm:ss"_s, u"HH:mm"_s};
    // The label wraps the date in parentheses and shows the date alone at midnight, date and time
    // otherwise.
    QCOMPARE(dateLimitLabel(at(2023, 2, 28), fmt), u"(28 Feb 2023)"_s);
    QCOMPARE(dateLimitLabel(at(2026, 3, 13, 9, 26, 53), fmt), u"(13 Mar 2026 09:26:53)"_s);
    // No unit: the limit stays as it was.
    TDateTime limit = 42;
    // Unit codes outside 0..4, both below and above, return false.
    QVERIFY(!dateLimitBefore(at(2026, 3, 14), 1, -1, limit));
    QVERIFY(!dateLimitBefore(at(2026, 3, 14), 1, 5, limit));
    QCOMPARE(limit, 42.0);
}

QTEST_GUILESS_MAIN(tst_zbtListDates)
#include "tst_zbtListDates.moc"
