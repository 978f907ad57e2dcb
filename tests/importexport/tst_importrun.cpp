// The import framework without the dialog: common start, own data files (type 5), statistics,
// conversions and the source table.
#include "app/crkTools.h"
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

// Tests of the import run without any dialog. Each test function gets a fresh fake clock, fake
// message sink and temporary directory from init, and cleanup drops them again, so no state
// carries over from one function to the next.
class tst_importrun : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so each test function sees its own instance.
    std::unique_ptr<FakeClock> m_clock;
    // Records the messages shown during a run, read back through keys(), and hands out the answers
    // queued with answer(). It is recreated per test, so messages from an earlier test never
    // count.
    std::unique_ptr<FakeMessages> m_msgs;
    // Holds every file a test writes; resetting it in cleanup removes those files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // A data file with bookmarks A {x, y} and B {z}, and a filter set.
    QString makeDataFile(int extra = 0)
    {
        // Builds the source store in memory and saves it. With extra = 400 the file holds 402
        // bookmarks: the two named ones plus 400 more.
        TDM src;
        StoreBuilder sb(src);
        sb.bm(u"https://a.example/"_s, {u"x"_s, u"y"_s}, u"A"_s);
        sb.bm(u"https://b.example/"_s, {u"z"_s}, u"B"_s);
        // The extra bookmarks get the addresses n.example/0, /1, and so on, and cycle through the
        // three tags n0, n1 and n2 (i % 3). The bookmark count grows while only three extra tags
        // are needed.
        for (int i = 0; i < extra; ++i)
            sb.bm(u"https://n.example/%1"_s.arg(i), {u"n%1"_s.arg(i % 3)});
        TtagZset set;
        set.name = u"saved"_s;
        // The filter row refers to tag x; the merge test checks that saved sets like this one are
        // not carried into the target store.
        set.rows.append(TfilterZeile {TFilterGroup::And, false, {sb.tag(u"x"_s)}, false});
        src.savedFilterSets.append(set);
        const QString path = m_dir->filePath(u"source.xzbt"_s);
        const TXmlSaveResult r = src.xmlSaveData(false, path);
        // qFatal ends the whole test binary, since without the source file none of the later
        // comparisons would mean anything.
        if (!r.ok)
            qFatal("cannot write the source file");
        return path;
    }

    // Starts an own-file import of path into dm, with tag as the additional tag. When run is
    // given, its hooks (backupSave, onProgress) take effect. Otherwise a run local to this call is
    // used and then discarded.
    TImportResult importOwn(TDM &dm, const QString &path, const QString &tag, TImportRun *run = nullptr)
    {
        TImportRun local(dm);
        TImportRun &r = run ? *run : local;
        TImportRequest req;
        req.source = TImportSource::OwnFile;
        req.path = path;
        req.additionalTag = tag;
        return r.run(req);
    }

private Q_SLOTS:
    void init()
    {
        // Any warning matching "Text not found" fails the current test instead of only appearing
        // in the log.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        // If the temporary directory could not be created, every later write would fail, so the
        // test stops here.
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation; resetting the directory deletes the files
        // the test wrote.
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
    }

    // ---- type 5 ---------------------------------------------------------------------------

    void ownDataFileMerges()
    {
        const QString path = makeDataFile();
        TDM dm;
        StoreBuilder sb(dm);
        // The store already holds a.example with its own tag and title, so the import must merge
        // into that bookmark instead of creating a second one.
        sb.bm(u"https://a.example/"_s, {u"mine"_s}, u"My A"_s);
        const TImportResult r = importOwn(dm, path, u"ImportedZorbith"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 2);
        // The merged tags are the union of the stored tag, the source tags and the additional tag,
        // listed in sorted order. The stored title is kept over the file's title A.
        QCOMPARE(
            bms.value(u"https://a.example/"_s).tags, (QStringList {u"ImportedZorbith"_s, u"mine"_s, u"x"_s, u"y"_s}));
        QCOMPARE(bms.value(u"https://a.example/"_s).title, u"My A"_s);
        QCOMPARE(bms.value(u"https://b.example/"_s).tags, (QStringList {u"ImportedZorbith"_s, u"z"_s}));
        QCOMPARE(dm.importCounters.bmCreated, 1);
        QCOMPARE(dm.importCounters.bmMerged, 1);
        // Three source tags are new (x, y and z) plus one additional tag. The tag mine already
        // existed and is not counted.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginSource)], 3);
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginAdditional)], 1);
        QVERIFY(dm.savedFilterSets.isEmpty()); // tag sets are not imported
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
    }

    void tagsAsTextFile()
    {
        TDM dm;
        StoreBuilder sb(dm);
        sb.bm(u"https://known.example.org/"_s, {u"reise"_s});
        // A fixture in the TagsAsText XML form, which the own-file source also reads.
        const TImportResult r = importOwn(dm, testData(u"ownfile/tags_as_text.xml"_s), u"ImportedZorbith"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 3);
        const BmView ex = bms.value(u"https://www.example.com/"_s);
        QCOMPARE(ex.title, u"Example & Co"_s);
        QCOMPARE(ex.comment, u"Kommentar mit Umlaut: \u00E4\u00F6\u00FC"_s);
        QCOMPARE(ex.tags, (QStringList {u"ImportedZorbith"_s, u"reise"_s, u"St\u00E4dte"_s}));
        // dateTimeToQt turns the stored creation date into a QDateTime so the comparison is
        // readable.
        QCOMPARE(dateTimeToQt(ex.created), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(bms.value(u"https://untagged.example.org/"_s).tags, QStringList {u"ImportedZorbith"_s});
        // "Known" had the tag "reise" already: the additional tag is added, so it counts as merged.
        QCOMPARE(bms.value(u"https://known.example.org/"_s).tags, (QStringList {u"ImportedZorbith"_s, u"reise"_s}));
        // Two new addresses plus the known one, merged, make up the three bookmarks counted above.
        QCOMPARE(dm.importCounters.bmCreated, 2);
        QCOMPARE(dm.importCounters.bmMerged, 1);
    }

    void ownFileWithoutAdditionalTag()
    {
        const QString path = makeDataFile();
        TDM dm;
        // A blank additional tag creates no tag at all: afterwards only x, y and z exist, and b
        // carries just z.
        importOwn(dm, path, u"   "_s);
        QCOMPARE(dm.countActiveKWs(), 3);
        QCOMPARE(bookmarksByUrl(dm).value(u"https://b.example/"_s).tags, QStringList {u"z"_s});
        // The same file again: everything is ignored.
        importOwn(dm, path, {});
        QCOMPARE(dm.importCounters.bmIgnored, 2);
        // The counters are zeroed at the start of each run, so the total read is 2 for this run,
        // not 4 for both runs.
        QCOMPARE(dm.importCounters.totalRead(), 2);
    }

    void ownFileAbort()
    {
        const QString path = makeDataFile(400);
        TDM dm;
        TImportRun run(dm);
        QList<TImportProgress> seen;
        // The abort is requested from inside the first progress report, which stops the run at
        // that point.
        run.onProgress = [&](const TImportProgress &p) {
            seen << p;
            run.requestAbort();
        };
        const TImportResult r = importOwn(dm, path, u"imp"_s, &run);
        QCOMPARE(r.status, TImportStatus::Aborted);
        // The first report came after 128 bookmarks had been stored, and nothing was stored after
        // the abort. What was stored before the abort stays in the store.
        QCOMPARE(dm.countActiveBMs(), 128);
        QVERIFY(!seen.isEmpty());
        // 402 is the two named bookmarks plus the 400 extra ones.
        QCOMPARE(seen.first().total, 402);
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
        // The store's own hooks are given back.
        QVERIFY(!dm.onImportProgress);
        QVERIFY(!dm.importAbortRequested);
    }

    void ownFileParseErrorImportsNothing()
    {
        // The bookmark element is never closed, so the XML is malformed.
        const QString path = writeTemp(m_dir->path(), u"bad.xzbt"_s,
            "<?xml version=\"1.0\"?><zorbithBookmarks><bookmarks><bookmark href=\"x\"></bookmarks>");
        TDM dm;
        const TImportResult r = importOwn(dm, path, u"imp"_s);
        QCOMPARE(r.status, TImportStatus::ReadError);
        // A read error carries a text to show the user.
        QVERIFY(!r.errorText.isEmpty());
        QCOMPARE(dm.countActiveBMs(), 0);
        QCOMPARE(dm.countActiveKWs(), 0); // the additional tag went again
        // The additional tag is also taken back out of the counters, so the statistics show no
        // trace of the failed run.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginAdditional)], 0);
    }

    void ownFileMissing()
    {
        TDM dm;
        const TImportResult r = importOwn(dm, m_dir->filePath(u"none.xzbt"_s), u"imp"_s);
        QCOMPARE(r.status, TImportStatus::SourceNotFound);
        // Exactly one message is shown, and it is the file-not-found one.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgDateiNotFound"_s});
        // No additional tag is created for a source that does not exist.
        QCOMPARE(dm.countActiveKWs(), 0);
    }

    // ---- the common start -----------------------------------------------------------------

    void backupComesFirst()
    {
        const QString path = makeDataFile();
        TDM dm;
        StoreBuilder sb(dm);
        sb.bm(u"https://mine.example/"_s, {u"mine"_s});
        dm.importCounters.bmCreated = 99; // a previous run's numbers
        TImportRun run(dm);
        int calls = 0;
        // Checks the state the backup sees; returning true lets the import continue.
        run.backupSave = [&] {
            ++calls;
            // Nothing has changed yet when the backup is taken; the statistics are zeroed.
            [&] {
                QCOMPARE(dm.countActiveBMs(), 1);
                QCOMPARE(dm.countActiveKWs(), 1);
                QCOMPARE(dm.importCounters.totalRead(), 0);
            }();
            return true;
        };
        const TImportResult r = importOwn(dm, path, u"imp"_s, &run);
        QCOMPARE(r.status, TImportStatus::Done);
        // The backup is taken exactly once per run.
        QCOMPARE(calls, 1);
        // 3 is the stored bookmark plus a and b from the file.
        QCOMPARE(dm.countActiveBMs(), 3);
    }

    void failedBackupImportsNothing()
    {
        TDM dm;
        TImportRun run(dm);
        // A backup that reports failure stops the run before anything is written.
        run.backupSave = [] { return false; };
        const TImportResult r = importNetscape(dm, testData(u"netscape/chromium_export.html"_s), u"imp"_s, &run);
        QCOMPARE(r.status, TImportStatus::BackupFailed);
        // imported() is false because no bookmark was stored.
        QVERIFY(!r.imported());
        QCOMPARE(dm.countActiveBMs(), 0);
        QCOMPARE(dm.countActiveKWs(), 0);
        // The same run object, still holding the failing backup, stops an own-file import as well.
        const TImportResult r2 = importOwn(dm, makeDataFile(), u"imp"_s, &run);
        QCOMPARE(r2.status, TImportStatus::BackupFailed);
        QCOMPARE(dm.countActiveBMs(), 0);
    }

    void additionalTag()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId existing = sb.tag(u"FromFirefox"_s);
        // The requested tag is trimmed and matched case-insensitively, so "  fromFirefox " finds
        // the stored "FromFirefox".
        const TImportResult r = importNetscape(dm, testData(u"netscape/chromium_export.html"_s), u"  fromFirefox "_s);
        QCOMPARE(r.additionalTag, existing); // found by title, not created again
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginAdditional)], 0);
        // An existing additional tag gets today as its assigned date.
        QCOMPARE(dm.KW(existing).assigned, nowDate());
        // The bookmarks carry the tag with its stored spelling.
        QCOMPARE(bookmarksByUrl(dm).value(u"https://www.reddit.com/r/cpp/"_s).tags, QStringList {u"FromFirefox"_s});

        TDM dm2;
        const TImportResult r2 = importNetscape(dm2, testData(u"netscape/chromium_export.html"_s), u"fromChromium"_s);
        QVERIFY(r2.additionalTag != kNoId);
        const TKWarrayData &t = dm2.KW(r2.additionalTag);
        QCOMPARE(t.title, u"fromChromium"_s);
        // A newly created additional tag is not a top tag, is dated today, and has no imported
        // date (0.0).
        QVERIFY(!t.topTag);
        QCOMPARE(t.created, nowDate());
        QCOMPARE(t.imported, 0.0);
        QCOMPARE(dm2.importCounters.kwCreated[int(kOriginAdditional)], 1);
    }

    // A source the reader refuses changes nothing: no backup, no additional tag.
    void refusedSourceChangesNothing_data()
    {
        // The source type is given as a number and cast to TImportSource in the test; the number 6
        // names no known source.
        QTest::addColumn<int>("type");
        QTest::addColumn<TImportStatus>("status");
        QTest::newRow("favorites: no folder") << 1 << TImportStatus::SourceNotFound;
        QTest::newRow("opera: declined") << 3 << TImportStatus::Declined;
        QTest::newRow("powermarks: declined") << 4 << TImportStatus::Declined;
        QTest::newRow("places: no database") << 7 << TImportStatus::ReadError;
        QTest::newRow("chromium: no JSON") << 8 << TImportStatus::ReadError;
        QTest::newRow("unknown type") << 6 << TImportStatus::Unsupported;
    }
    void refusedSourceChangesNothing()
    {
        QFETCH(int, type);
        QFETCH(TImportStatus, status);
        TDM dm;
        TImportRun run(dm);
        bool backup = false;
        // The assignment yields true, so the hook both records that it was called and reports
        // success.
        run.backupSave = [&] { return backup = true; };
        // A queued Cancel answers any question the reader asks; the rows expecting Declined depend
        // on it.
        m_msgs->answer(TMsgAnswer::Cancel);
        TImportRequest req;
        req.source = TImportSource(type);
        // Every row points at the same Netscape HTML file, which none of these readers accepts.
        req.path = testData(u"netscape/chromium_export.html"_s);
        req.additionalTag = u"x"_s;
        QCOMPARE(run.run(req).status, status);
        // The refusal comes before the backup and before the additional tag, so neither one
        // happens.
        QVERIFY(!backup);
        QCOMPARE(dm.countActiveKWs(), 0);
    }

    // ---- statistics and the source table ----------------------------------------------------

    void statistics()
    {
        TImportCounters c;
        c.bmCreated = 5;
        c.bmMerged = 3;
        c.bmIgnored = 2;
        // kwCreated is indexed by origin: 0 is additional, 1 is folder and 2 is source, as the
        // expected rows below show.
        c.kwCreated[0] = 1;
        c.kwCreated[1] = 7;
        c.kwCreated[2] = 4;
        c.ignoredFolderNames = 6;
        // The first row is derived: 10 = 5 created + 3 merged + 2 ignored. The other rows copy the
        // counters in a fixed order.
        const auto rows = importStatistics(c);
        const QList<QPair<QString, qint32>> expected = {
            {u"Totally read bookmarks"_s, 10},
            {u"Created bookmarks"_s, 5},
            {u"URL exists, only tag(s) added"_s, 3},
            {u"Ignored, URL exists with same tag(s)"_s, 2},
            {u"Tags created from folder names"_s, 7},
            {u"Ignored multiple folder names"_s, 6},
            {u"Imported tags"_s, 4},
            {u"Additionally created tags"_s, 1},
        };
        QCOMPARE(rows, expected);
    }

    void sourceTable()
    {
        // Each listed source must map to its own table entry and have texts for its keys.
        for (TImportSource t : {TImportSource::Favorites, TImportSource::Netscape, TImportSource::Opera,
                 TImportSource::PowerMarks, TImportSource::OwnFile}) {
            const TImportSourceInfo &i = importSourceInfo(t);
            QCOMPARE(i.type, t);
            // A text that starts with "(Sorry" is treated here as a key that getText could not
            // resolve.
            QVERIFY(!getText(i.titleKey).startsWith(u"(Sorry"_s));
            QVERIFY(!getText(i.browseTitleKey).startsWith(u"(Sorry"_s));
            // Not every source has a file filter key, so an empty one is skipped.
            if (!i.fileFilterKey.isEmpty())
                QVERIFY(!getText(i.fileFilterKey).startsWith(u"(Sorry"_s));
        }
        QCOMPARE(getText(importSourceInfo(TImportSource::Netscape).titleKey),
            u"Zorbith - Import Netscape/Mozilla bookmarks"_s);
        QVERIFY(importSourceInfo(TImportSource::Netscape).browserChoice);
        QVERIFY(importSourceInfo(TImportSource::Netscape).autoSearch);
        QVERIFY(!importSourceInfo(TImportSource::OwnFile).autoSearch);
        QVERIFY(importSourceInfo(TImportSource::OwnFile).startInLastLoadedFolder);
        QVERIFY(importSourceInfo(TImportSource::Favorites).folderPicker);
        QCOMPARE(importSourceInfo(TImportSource::OwnFile).defaultFileName, u"bookmarks.xzbt"_s);
        // qtFileFilter rewrites a filter text into Qt's "name (*.ext ...)" form.
        QCOMPARE(qtFileFilter(getText(u"txtFileFilterHTML"_s)), u"HTML files (*.htm *.html)"_s);
        // Several filters are joined with ";;", the separator that Qt file dialogs expect.
        QCOMPARE(qtFileFilter(importSourceInfo(TImportSource::OwnFile).fileFilter),
            u"Zorbith files (*.xzbt);;crannock files (*.xcrk);;Zorbith format (TagsAsText) (*.xml);;All files (*)"_s);
        QCOMPARE(netscapeBrowserEntries(), (QStringList {u"Firefox"_s, u"Mozilla (Netscape/Seamonkey)"_s}));
        QCOMPARE(defaultAdditionalTag(TImportSource::Netscape), u"fromFirefox"_s);
        // A chosen browser name is appended after "from" exactly as it is, blanks and parentheses
        // included.
        QCOMPARE(defaultAdditionalTag(TImportSource::Netscape, u"Mozilla (Netscape/Seamonkey)"_s),
            u"fromMozilla (Netscape/Seamonkey)"_s);
        QCOMPARE(defaultAdditionalTag(TImportSource::OwnFile), u"ImportedZorbith"_s);
        QCOMPARE(defaultAdditionalTag(TImportSource::Favorites), u"fromIE"_s);
        QCOMPARE(defaultAdditionalTag(TImportSource::Opera), u"fromOpera"_s);
        QCOMPARE(defaultAdditionalTag(TImportSource::PowerMarks), u"fromPowermarks"_s);
        QCOMPARE(defaultAdditionalTag(TImportSource::FirefoxPlaces), u"fromFirefoxPlaces"_s);
    }

    // ---- conversions ----------------------------------------------------------------------

    void htmlDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("secs");
        // The rows cover the forms found in exported dates. Each maps either to whole Unix seconds
        // or to 0, meaning no date.
        QTest::newRow("seconds") << u"1700000000"_s << qint64(1700000000);
        QTest::newRow("quoted") << u"\"1700000000\""_s << qint64(1700000000);
        QTest::newRow("blanks") << u" 1700000000 "_s << qint64(1700000000);
        // Large values are scaled down: 1616337559000 milliseconds and 1616337559000000
        // microseconds both give 1616337559 seconds.
        QTest::newRow("milliseconds") << u"1616337559000"_s << qint64(1616337559);
        QTest::newRow("microseconds") << u"1616337559000000"_s << qint64(1616337559);
        // The fraction is dropped, not rounded, so .75 still gives 1616337559.
        QTest::newRow("fraction") << u"1616337559.75"_s << qint64(1616337559);
        QTest::newRow("zero") << u"0"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        // Negative, non-numeric and overflowing values all give 0, the value for no date.
        QTest::newRow("negative") << u"-86400"_s << qint64(0);
        QTest::newRow("text") << u"10/Oct/2000:13:55:36 +0300"_s << qint64(0);
        QTest::newRow("huge") << u"99999999999999999999999"_s << qint64(0);
    }
    void htmlDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, secs);
        // Parsing the text must give the same stored date as converting the expected seconds
        // directly.
        QCOMPARE(htmlDateAttribute(text), unixSecondsToDate(secs));
        // Converting back must return the expected seconds, so 0 stays 0.
        QCOMPARE(dateToUnixSeconds(htmlDateAttribute(text)), secs);
    }

    void unixSecondsRoundTrip()
    {
        // TZ is changed below. The guard restores the old value, or removes TZ if it was unset,
        // and calls tzset even when a check fails.
        const QByteArray oldTz = qgetenv("TZ");
        const auto restore = qScopeGuard([&] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        // The zones cover daylight saving, a half-hour daylight shift, a half-hour offset without
        // daylight saving, and UTC.
        for (const char *tz : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "UTC"}) {
            qputenv("TZ", tz);
            tzset();
            int skipped = 0;
            TUnixDateConverter conv; // one per time zone, as one per import run
            TDateUnixConverter toUnix; // and one per export
            // Every 37 minutes and 13 seconds through two years: through all transitions, odd seconds.
            for (qint64 s = 1672531200; s < 1735689600; s += 37 * 60 + 13) {
                // The samples run from 1672531200 up to, but not including, 1735689600 (the starts
                // of 2023 and 2025 in UTC), in steps of 2233 seconds.
                const TDateTime d = unixSecondsToDate(s);
                // The cached converter must agree with the plain function for every sample.
                QCOMPARE(conv(s), d);
                const qint64 back = dateToUnixSeconds(d);
                QCOMPARE(toUnix(d), back);
                if (back != s) {
                    // Only in the repeated hour at the end of summer time: the later instant of the wall time.
                    const QDateTime local = QDateTime::fromSecsSinceEpoch(s);
                    // A different UTC offset shows that s and back are two instants with the same
                    // local wall time.
                    QVERIFY2(local.offsetFromUtc() != QDateTime::fromSecsSinceEpoch(back).offsetFromUtc(),
                        qPrintable(u"%1 %2 -> %3"_s.arg(QString::fromLatin1(tz)).arg(s).arg(back)));
                    // Both instants map to the same stored date, which is why the round trip
                    // cannot tell them apart.
                    QCOMPARE(unixSecondsToDate(back), d);
                    ++skipped;
                }
            }
            // Only a few samples per zone may fall into a repeated hour; more mismatches than that
            // would have some other cause.
            QVERIFY(skipped <= 8);
        }
        // 0 stands for no date in both directions.
        QCOMPARE(unixSecondsToDate(0), 0.0);
        QCOMPARE(dateToUnixSeconds(0), qint64(0));
    }

    void backupName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("backup");
        // The marker ".BackupOnImport" goes before the last extension of the file name.
        QTest::newRow("usual") << u"/home/u/bookmarks.xzbt"_s << u"/home/u/bookmarks.BackupOnImport.xzbt"_s;
        QTest::newRow("relative") << u"bookmarks.xzbt"_s << u"bookmarks.BackupOnImport.xzbt"_s;
        // A dot in a directory name is not an extension, so the marker is appended to the end.
        QTest::newRow("no extension") << u"/d.x/data"_s << u"/d.x/data.BackupOnImport"_s;
        // With two dots, only the last one starts the extension.
        QTest::newRow("two dots") << u"a.b.c"_s << u"a.b.BackupOnImport.c"_s;
        // A name whose only dot is the leading one counts as having no extension.
        QTest::newRow("hidden") << u"/h/.data"_s << u"/h/.data.BackupOnImport"_s;
    }
    void backupName()
    {
        QFETCH(QString, file);
        QFETCH(QString, backup);
        QCOMPARE(importBackupFileName(file), backup);
    }

    void textHelpers()
    {
        // An empty folder name becomes "( )", and an empty title becomes the address in
        // parentheses.
        QCOMPARE(importFolderName(QString()), u"( )"_s);
        QCOMPARE(importFolderName(u"F"_s), u"F"_s);
        QCOMPARE(importTitle(QString(), u"http://x"_s), u"(http://x)"_s);
        // Leading and trailing blank lines and the outer blanks are removed, as are blanks and
        // tabs at line ends, and the control character is dropped. Inner indentation and the empty
        // line between paragraphs are kept.
        QCOMPARE(cleanImportMultiline(u"\r\n\n  first  \r\n  second\t\r\n\r\n third\x01\r\n\r\n"_s),
            u"first\r\n  second\r\n\r\n third"_s);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_importrun)
#include "tst_importrun.moc"
