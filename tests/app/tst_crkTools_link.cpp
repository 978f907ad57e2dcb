// Link data without a window: addresses in text, domains, HTML titles, dates and the long-address pages.
#include "app/crkTools_link.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class tst_crkTools_link : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and points XDG_RUNTIME_DIR at a fresh temporary folder. The
    // long-address pages that later tests write then land in a folder these tests can empty and
    // inspect. m_run keeps that folder alive until the test object is destroyed.
    void initTestCase()
    {
        // The pages go to the private folder under the runtime folder: one of our own.
        QVERIFY(m_run.isValid());
        // The folder is restricted to its owner (0700). longUrlPageEscapesAndNumbers later expects
        // this same mode on the folder that longUrlFolder returns.
        QFile::setPermissions(m_run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_run.path()));
    }

    void isValidURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("http") << u"http://h.example/p?x=1&y=2"_s << true;
        QTest::newRow("mailto") << u"mailto:a@b.example"_s << true;
        QTest::newRow("two-letter scheme") << u"ab:c"_s << true;
        QTest::newRow("drive letter") << u"C:\\x"_s << false;
        QTest::newRow("bare host") << u"www.example.com"_s << false;
        QTest::newRow("scheme only") << u"http://"_s << false;
        QTest::newRow("empty rest") << u"http:"_s << false;
        QTest::newRow("blank inside") << u"http://a b"_s << false;
        QTest::newRow("line break at end") << u"http://a.example\n"_s << false;
        QTest::newRow("leading bracket") << u"(http://a.example)"_s << false;
        QTest::newRow("digit first") << u"1http://a"_s << false;
    }
    void isValidURL()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The global isValidURL is called through "::" because this slot has the same name.
        QCOMPARE(::isValidURL(text), valid);
    }

    void extractURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("www with comma") << u"see www.example.com, then"_s << u"http://www.example.com"_s;
        QTest::newRow("in brackets with stop") << u"(see (http://a.example/x)."_s << u"http://a.example/x"_s;
        QTest::newRow("trailing run") << u"at http://a.example/x?!),"_s << u"http://a.example/x"_s;
        QTest::newRow("prefix before scheme") << u"xx>>http://a.example/p"_s << u"http://a.example/p"_s;
        QTest::newRow("line break between words") << u"first\nhttps://b.example/ next"_s << u"https://b.example/"_s;
        // Only the first of the two addresses is returned; the blank ends it.
        QTest::newRow("first of two") << u"http://one.example http://two.example"_s << u"http://one.example"_s;
        QTest::newRow("drive path") << u"open C:\\x.txt now"_s << QString();
        QTest::newRow("no dot") << u"http://localhost"_s << QString();
        QTest::newRow("nothing") << u"just words."_s << QString();
        QTest::newRow("quoted") << u"\"http://q.example/a-b\""_s << u"http://q.example/a-b"_s;
    }
    void extractURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QCOMPARE(::extractURL(text), url);
    }

    void extractURLlinearOnLongWord()
    {
        // One long word with "://" at its end and no valid start before it: every start is tried once.
        const QString word = QString(200000, u'(') + u"1://x."_s + QString(100000, u')');
        QElapsedTimer t;
        t.start();
        QCOMPARE(::extractURL(word), QString());
        // The same run of 200000 brackets, now followed by a valid "http" start, must still yield
        // just the address with the closing brackets stripped.
        const QString hit = QString(200000, u'(') + u"http://x.example"_s + QString(100000, u')');
        QCOMPARE(::extractURL(hit), u"http://x.example"_s);
        // Not a timed assertion: a quadratic scan of this word takes minutes and the test would time out.
        qInfo("two long words in %lld ms", t.elapsed());
    }

    void extractDomain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("host");
        QTest::newRow("sub") << u"https://a.b.example.com/x"_s << u"example.com"_s << u"a.b.example.com"_s;
        QTest::newRow("numeric") << u"http://192.168.1.20/"_s << u"1.20"_s << u"192.168.1.20"_s;
        QTest::newRow("no scheme") << u"www.example.org/p"_s << u"example.org"_s << u"www.example.org"_s;
        QTest::newRow("file") << u"FILE:///tmp/a.htm"_s << u"file:"_s << u"file:"_s;
        QTest::newRow("no dot") << u"http://intranet/"_s << u".intranet"_s << u"intranet"_s;
        QTest::newRow("no host") << u"::"_s << QString() << u"(not found)"_s;
    }
    void extractDomain()
    {
        QFETCH(QString, address);
        QFETCH(QString, domain);
        QFETCH(QString, host);
        // The structured binding takes the pair's parts in order: domain first, then host.
        const auto [d, h] = ::extractDomain(address);
        QCOMPARE(d, domain);
        QCOMPARE(h, host);
    }

    // readHtmlTitle returns the title element's text with entities decoded, whatever the letter
    // case of the tag. A file without a title yields its file name. A lone byte 0xE9 that is not
    // UTF-8 is read as "é". A missing file yields an empty string.
    void readHtmlTitle()
    {
        QTemporaryDir dir;
        const QString withTitle = dir.filePath(u"page.html"_s);
        QVERIFY(writeWholeFile(withTitle, "<html><head><TITLE>Caf\xc3\xa9 &amp; more</TITLE></head></html>"));
        QCOMPARE(::readHtmlTitle(withTitle), u"Café & more"_s);
        const QString noTitle = dir.filePath(u"NOTITLE.HTML"_s);
        QVERIFY(writeWholeFile(noTitle, "<html><body>x</body></html>"));
        QCOMPARE(::readHtmlTitle(noTitle), u"NOTITLE.HTML"_s);
        const QString latin1 = dir.filePath(u"l.htm"_s);
        QVERIFY(writeWholeFile(latin1, "<title>Caf\xe9</title>"));
        QCOMPARE(::readHtmlTitle(latin1), u"Café"_s);
        // A title beyond the first 256 KB is not read.
        const QString late = dir.filePath(u"late.htm"_s);
        // 300 * 1024 blanks push the title start past 262144 bytes, so the file name "late.htm" is
        // returned instead of the title.
        QVERIFY(writeWholeFile(late, QByteArray(300 * 1024, ' ') + "<title>late</title>"));
        QCOMPARE(::readHtmlTitle(late), u"late.htm"_s);
        QCOMPARE(::readHtmlTitle(dir.filePath(u"missing.htm"_s)), QString());
    }

    void replaceNonPrintable()
    {
        // The tab, the line break and the zero-width space U+200B should each become one blank.
        // The emoji, two UTF-16 units, is kept as it is, so the length of the text does not
        // change.
        const QString in = u"a\tb\nc\u200Bd\U0001F600e"_s;
        const QString out = ::replaceNonPrintable(in);
        QCOMPARE(out.size(), in.size());
        QCOMPARE(out, u"a b c d\U0001F600e"_s);
    }

    // The day is clamped to the last day of the target month: 31 January 2025 plus one month gives
    // 28 February. 31 March 2024 minus one gives 29 February of that leap year. The year rolls
    // over both ways: November 2025 plus 14 months is January 2027. The time 13:45:10 is kept
    // throughout.
    void incMonths_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("to");
        const QTime t(13, 45, 10);
        QTest::newRow("clamped") << QDateTime(QDate(2025, 1, 31), t) << 1 << QDateTime(QDate(2025, 2, 28), t);
        QTest::newRow("leap") << QDateTime(QDate(2024, 3, 31), t) << -1 << QDateTime(QDate(2024, 2, 29), t);
        QTest::newRow("over year") << QDateTime(QDate(2025, 11, 15), t) << 14 << QDateTime(QDate(2027, 1, 15), t);
        QTest::newRow("back over year") << QDateTime(QDate(2025, 1, 15), t) << -13 << QDateTime(QDate(2023, 12, 15), t);
    }
    void incMonths()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, to);
        // The value goes through dateTimeFromQt and dateTimeToQt, so the row also checks that
        // these two conversions round-trip.
        QCOMPARE(dateTimeToQt(::incMonths(dateTimeFromQt(from), months)), to);
    }

    // dateText gives an empty text for 0 and for 1.0. At midnight it gives only the system
    // locale's short date. With a time of day it gives that date, a blank, then the time, which
    // must contain the minutes "09".
    void dateTextAndFileTime()
    {
        QCOMPARE(::dateText(0), QString());
        QCOMPARE(::dateText(1.0), QString());
        const QString midnight = ::dateText(dateTimeFromQt(QDateTime(QDate(2025, 6, 7), QTime(0, 0))));
        QCOMPARE(midnight, QLocale::system().toString(QDate(2025, 6, 7), QLocale::ShortFormat));
        const QString withTime = ::dateText(dateTimeFromQt(QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10))));
        QVERIFY(withTime.startsWith(midnight + u' '));
        QVERIFY(withTime.contains(u"09"_s));
        const QDateTime utc(QDate(2025, 6, 7), QTime(8, 9, 11, 300), Qt::UTC);
        const QDateTime local = dateTimeToQt(::fileTimeToDateTime(utc));
        // The result must fall on a multiple of 2000 ms and lie at most 1000 ms from the input.
        // For 08:09:11.300 that allows only 08:09:12, which is 700 ms away; 08:09:10 is 1300 ms
        // away.
        QCOMPARE(local.toUTC().toMSecsSinceEpoch() % 2000, 0);
        QVERIFY(qAbs(local.toUTC().msecsTo(utc)) <= 1000);
    }

    void longUrlPageEscapesAndNumbers()
    {
        const QString folder = longUrlFolder();
        QVERIFY(!folder.isEmpty());
        struct stat st
        { };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        const QString evil = u"http://x.example/?a=1&b=\"><script>alert(1)</script>"_s;
        const QString first = longUrlPage(evil, u"<b>Caf\u00e9</b>"_s, true);
        QVERIFY(first.startsWith(u"file:///"_s));
        const QString second = longUrlPage(u"http://y.example/"_s, {}, false);
        QVERIFY(second.endsWith(u"zbtLongURL-tmp1.htm"_s));
        const QByteArray page = readWholeFile(first.mid(7)).toLatin1();
        QVERIFY(!page.contains("<script>"));
        QVERIFY(!page.contains("<b>"));
        QVERIFY(page.contains("URL=http://x.example/?a=1&amp;b=&quot;&gt;&lt;script&gt;"));
        QVERIFY(page.contains("&lt;b&gt;Caf&#233;&lt;/b&gt;</A>"));
        QVERIFY(page.startsWith("<HTML><HEAD><META HTTP-EQUIV=\"refresh\" CONTENT=\"0; URL="));
        QVERIFY(readWholeFile(second.mid(7)).contains(u"<BODY>Loading long URL from Zorbith<br></BODY></HTML>"_s));
    }

    // A symbolic link holds the plain page name and points at a file elsewhere. longUrlPage must
    // take the next number instead, and the linked file must still read "keep".
    void longUrlPageNeverWritesThroughALink()
    {
        const QString folder = longUrlFolder();
        // Leftover pages, including entries that are not regular files, are removed first, so the
        // plain name is the one the link occupies.
        for (const QString &f : QDir(folder).entryList({u"zbtLongURL-tmp*"_s}, QDir::Files | QDir::System))
            QFile::remove(folder + f);
        QTemporaryDir other;
        const QString target = other.filePath(u"victim.txt"_s);
        QVERIFY(writeWholeFile(target, "keep"));
        QVERIFY(QFile::link(target, folder + u"zbtLongURL-tmp.htm"_s));
        const QString page = longUrlPage(u"http://z.example/"_s, {}, false);
        QVERIFY(page.endsWith(u"zbtLongURL-tmp1.htm"_s));
        QCOMPARE(readWholeFile(target), u"keep"_s);
        QFile::remove(folder + u"zbtLongURL-tmp.htm"_s);
    }

    // cleanupTempFiles(prefix, extension, days) removes old files that match the prefix and
    // returns how many it removed. The expectations, with days = 1: all three files are new, so
    // none goes. At two days on, only "zbtLongURL-tmp5.htm" goes. At four days on, the plain page
    // goes too. "other.htm" never matches the prefix.
    void cleanupRemovesOnlyOldPages()
    {
        const QString folder = longUrlFolder();
        for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::System))
            QFile::remove(folder + f);
        const QString page = longUrlPage(u"http://c.example/"_s, {}, false).mid(7);
        QVERIFY(QFile::exists(page));
        QVERIFY(writeWholeFile(folder + u"other.htm"_s, "x"));
        QVERIFY(writeWholeFile(folder + u"zbtLongURL-tmp5.htm"_s, "x"));
        // All three files were just written, so none is older than one day.
        QCOMPARE(cleanupTempFiles(u"zbtLongURL-tmp"_s, u"htm"_s, 1), 0); // all new
        FakeClock clock(QDateTime::currentDateTime().addDays(2));
        // Two days later: the numbered page goes; the plain one stays until days + 2.
        QCOMPARE(cleanupTempFiles(u"zbtLongURL-tmp"_s, u"htm"_s, 1), 1);
        QVERIFY(QFile::exists(page));
        QVERIFY(QFile::exists(folder + u"other.htm"_s));
        // Four days is past days + 2 = 3, so the plain page is removed as well.
        clock.set(QDateTime::currentDateTime().addDays(4));
        QCOMPARE(cleanupTempFiles(u"zbtLongURL-tmp"_s, u"htm"_s, 1), 1);
        QVERIFY(!QFile::exists(page));
        QVERIFY(QFile::exists(folder + u"other.htm"_s));
    }

private:
    QTemporaryDir m_run;
};

QTEST_GUILESS_MAIN(tst_crkTools_link)
#include "tst_crkTools_link.moc"
