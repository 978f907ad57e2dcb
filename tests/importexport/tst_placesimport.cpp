// The Firefox places reader (type 7), on databases built here in the current schema and on the shared
// fixtures' dumps of real profiles.
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"
#include "zbtPlacesGen.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Times in Unix seconds. kVisitReal is later than kVisitOlder, and both are visits of Alpha, so
// the import must take the later one as Alpha's visit date. kVisitUnrelated belongs to another
// place whose visit id equals Alpha's place id, so a reader that matched visits on the wrong
// column would report this much older date instead.
constexpr qint64 kAdded = 1'600'000'000; // seconds
constexpr qint64 kVisitReal = 1'700'000'000;
constexpr qint64 kVisitOlder = 1'699'000'000;
constexpr qint64 kVisitUnrelated = 1'000'000'000;

// Turns seconds into the microsecond timestamps the builder stores and adds a sub-second part,
// e.g. us(1'600'000'000) = 1'600'000'000'123'456. The expected dates are built from whole seconds,
// so the tests also check that this fraction does not shift the imported date.
qint64 us(qint64 secs)
{
    return secs * 1'000'000 + 123'456;
}

// Returns the first column of the first result row, or -1 when the statement cannot be prepared or
// yields no row. The file is opened read-only, so a copy of the main file alone shows only what
// was checkpointed into it and nothing from a -wal file.
int countRows(const QString &db, const char *sql)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close_v2(h);
    return n;
}

// A database from a dump (".sql") of the shared fixtures.
bool databaseFromDump(const QString &sqlPath, const QString &dbPath)
{
    // Returns false only when the database cannot be opened or when some statement of the dump
    // fails. sqlite3_exec runs the statements in order and stops at the first error.
    const QByteArray sql = readWholeFile(sqlPath).toUtf8();
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        return false;
    // Syncing is switched off to speed up the many inserts of a dump; the database lives only in
    // the test's temporary folder.
    sqlite3_exec(h, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const bool ok = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(h);
    return ok;
}

QStringList privateFolders()
{
    // Lists the import's private copy folders, hidden ones included. Because init points TMPDIR at
    // a folder of this test, QDir::tempPath() resolves there, and folders of other processes are
    // never seen.
    return QDir(QDir::tempPath()).entryList({u"zbtImport-*"_s}, QDir::Dirs | QDir::Hidden);
}
} // namespace

class tst_placesimport : public QObject
{
    Q_OBJECT

private:
    // Test doubles and the temporary folder are created fresh in init and released in cleanup in
    // the reverse order.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;
    // TMPDIR as it was before init, so cleanup can restore it.
    QByteArray m_oldTmp;

    // Menu: Alpha (tagged news; its visit whose id equals its place id belongs to another place), Work › Beta
    // (tagged rust, with a description), Work › (nameless folder) › a bookmark without title, a saved search;
    // toolbar: Dev › Alpha again, Delta; other bookmarks: Later › Echo; mobile: Foxtrot; one bookmark whose
    // parent is no folder; and Hotel, added to the menu after the last checkpoint, so only in the -wal file.
    QString buildCurrentSchema(bool dropHistory = false)
    {
        // The -wal file is created beside this path, so the profile folder holds the main file and
        // its log together.
        const QString path = m_dir->filePath(u"profile/places.sqlite"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        PlacesDbBuilder b(path, true);
        const qint64 alpha = b.place(u"https://alpha.example/"_s, 3, 10);
        const qint64 beta = b.place(u"https://beta.example/"_s);
        const qint64 charlie = b.place(u"https://charlie.example/"_s);
        const qint64 delta = b.place(u"https://delta.example/"_s);
        const qint64 echo = b.place(u"https://echo.example/"_s);
        const qint64 fox = b.place(u"https://foxtrot.example/"_s);
        const qint64 query = b.place(u"place:sort=8&maxResults=10"_s);
        const qint64 orphan = b.place(u"https://orphan.example/"_s);
        const qint64 other = b.place(u"https://unrelated.example/"_s, 1, 99);
        // This visit row carries id 10, the same number as Alpha's place id, but it belongs to the
        // unrelated place.
        b.visit(alpha, other, us(kVisitUnrelated)); // visit id 10 == alpha's place id
        // These are Alpha's own two visits. The later one, kVisitReal, is the date the test
        // expects.
        b.visit(500, alpha, us(kVisitReal));
        b.visit(501, alpha, us(kVisitOlder));
        b.bookmark(PlacesDbBuilder::kMenu, alpha, u"Alpha"_s, us(kAdded));
        const qint64 work = b.folder(PlacesDbBuilder::kMenu, u"Work"_s, us(kAdded));
        const qint64 betaItem = b.bookmark(work, beta, u"Beta"_s);
        b.description(betaItem, u"About beta\nsecond line"_s);
        const qint64 nameless = b.folder(work, std::nullopt);
        b.bookmark(nameless, charlie, std::nullopt);
        b.bookmark(PlacesDbBuilder::kMenu, query, u"Most visited"_s);
        const qint64 dev = b.folder(PlacesDbBuilder::kToolbar, u"Dev"_s);
        b.bookmark(dev, alpha, u"Alpha on the toolbar"_s);
        b.bookmark(PlacesDbBuilder::kToolbar, delta, u"Delta"_s);
        const qint64 later = b.folder(PlacesDbBuilder::kUnfiled, u"Later"_s);
        b.bookmark(later, echo, u"Echo"_s);
        b.bookmark(PlacesDbBuilder::kMobile, fox, u"Foxtrot"_s);
        // 9999 is no folder of the database. This bookmark is the one counted in the closing note
        // about bookmarks outside every folder.
        b.bookmark(9999, orphan, u"Orphan"_s);
        b.tag(alpha, u"news"_s);
        b.tag(beta, u"rust"_s);
        // Used by absentHistoryAndAnnotationTables: without these tables there are no visit dates
        // and no descriptions to read, and the import must still succeed.
        if (dropHistory) {
            b.exec("DROP TABLE moz_historyvisits");
            b.exec("DROP TABLE moz_items_annos");
        }
        // Moves everything written so far into the main file and empties the log. Hotel, written
        // afterwards, exists only in the -wal file, and everyRootIsRead checks that premise.
        b.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 hotel = b.place(u"https://hotel.example/"_s);
        b.bookmark(PlacesDbBuilder::kMenu, hotel, u"Hotel"_s);
        // Any builder error stops the whole run, because every later expectation depends on this
        // exact content.
        if (!b.error().isEmpty())
            qFatal("%s", qPrintable(b.error()));
        b.close();
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // Any warning matching "Text not found" fails the running test instead of only being
        // printed.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The private copies land in a temporary folder of this test alone.
        m_oldTmp = qgetenv("TMPDIR");
        QVERIFY(QDir().mkpath(m_dir->filePath(u"tmp"_s)));
        // Redirects the import's private copies into this test's own folder, so privateFolders()
        // sees only them and the folder is removed together with m_dir.
        qputenv("TMPDIR", m_dir->filePath(u"tmp"_s).toUtf8());
    }
    void cleanup()
    {
        // TMPDIR is restored before the folder it pointed to is deleted.
        qputenv("TMPDIR", m_oldTmp);
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
    }

    void everyRootIsRead()
    {
        const QString path = buildCurrentSchema();
        // The premise: Hotel is in the -wal file only.
        QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);
        // A copy of the main file alone must lack Hotel. This proves that importing Hotel requires
        // reading the -wal file as well.
        const QString mainOnly = m_dir->filePath(u"mainonly.sqlite"_s);
        QVERIFY(QFile::copy(path, mainOnly));
        QCOMPARE(countRows(mainOnly, "SELECT count(*) FROM moz_places WHERE url = 'https://hotel.example/'"), 0);
        // A snapshot of the source, compared after the import to show that reading it changed
        // nothing.
        const QByteArray before = readWholeFile(path).toUtf8();

        TDM dm;
        TImportRun run(dm);
        QStringList seenFolders;
        bool privateOnly = true;
        // Runs at each progress report, while the private copy exists. Every copy folder seen must
        // be unreadable for group and others; seenFolders shows that at least one copy was made.
        run.onProgress = [&](const TImportProgress &) {
            for (const QString &f : privateFolders()) {
                seenFolders << f;
                const QFileDevice::Permissions p = QFileInfo(QDir::tempPath() + QLatin1Char('/') + f).permissions();
                privateOnly = privateOnly && !(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
            }
        };
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path, u"fromFirefoxPlaces"_s, &run);
        QCOMPARE(r.status, TImportStatus::Done);
        QVERIFY(!seenFolders.isEmpty());
        QVERIFY(privateOnly);
        QVERIFY(privateFolders().isEmpty()); // removed after the import
        QCOMPARE(readWholeFile(path).toUtf8(), before); // the source is only read

        // The place: query, the orphan and the unrelated place, which has no bookmark, are absent.
        // Hotel is present, so the -wal content was read.
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(sortedCi(bms.keys()),
            sortedCi({u"https://alpha.example/"_s, u"https://beta.example/"_s, u"https://charlie.example/"_s,
                u"https://delta.example/"_s, u"https://echo.example/"_s, u"https://foxtrot.example/"_s,
                u"https://hotel.example/"_s}));
        const QString extra = u"fromFirefoxPlaces"_s;
        // Firefox tags belong to the place: both bookmarks of Alpha carry news.
        QCOMPARE(bms[u"https://alpha.example/"_s].tags, (QStringList {u"Dev"_s, extra, u"news"_s}));
        QCOMPARE(bms[u"https://beta.example/"_s].tags, (QStringList {extra, u"rust"_s, u"Work"_s}));
        // The nameless folder becomes the tag "( )". A bookmark without a title gets its URL in
        // parentheses as its title.
        QCOMPARE(bms[u"https://charlie.example/"_s].tags, (QStringList {u"( )"_s, extra, u"Work"_s}));
        QCOMPARE(bms[u"https://charlie.example/"_s].title, u"(https://charlie.example/)"_s);
        QCOMPARE(bms[u"https://delta.example/"_s].tags, QStringList {extra});
        QCOMPARE(bms[u"https://echo.example/"_s].tags, (QStringList {extra, u"Later"_s}));
        QCOMPARE(bms[u"https://foxtrot.example/"_s].tags, QStringList {extra});
        // Only folders directly below a root become top tags. "( )" lies inside Work, and news is
        // a Firefox tag rather than a folder.
        QVERIFY(dm.KW(tagId(dm, u"Work"_s)).topTag);
        QVERIFY(dm.KW(tagId(dm, u"Dev"_s)).topTag);
        QVERIFY(dm.KW(tagId(dm, u"Later"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"( )"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"news"_s)).topTag);

        const BmView alpha = bms[u"https://alpha.example/"_s];
        QCOMPARE(alpha.title, u"Alpha"_s);
        QCOMPARE(alpha.created, unixSecondsToDate(kAdded));
        QCOMPARE(alpha.visited, unixSecondsToDate(kVisitReal));
        // 3 matches the 3 passed to place() for Alpha, although only two visit rows belong to it.
        QCOMPARE(dm.BM(alpha.id).visits, 3);
        // A line break in the description becomes CRLF in the comment.
        QCOMPARE(bms[u"https://beta.example/"_s].comment, u"About beta\r\nsecond line"_s);

        QCOMPARE(r.skippedQueries, 1);
        // Four tags come from folders: Work, ( ), Dev and Later. Two come from the source: news
        // and rust.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginFolder)], 4);
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginSource)], 2);
        // Menu 4 counts Alpha, Beta, the untitled Charlie and Hotel; the saved search is counted
        // in skippedQueries instead. Toolbar 2 counts Alpha again and Delta.
        QCOMPARE(noteTexts(r),
            (QStringList {u"Bookmarks Menu: 4 bookmarks read"_s, u"Bookmarks Toolbar: 2 bookmarks read"_s,
                u"Other Bookmarks: 1 bookmarks read"_s, u"Mobile Bookmarks: 1 bookmarks read"_s,
                u"1 bookmarks lie outside every bookmark folder of the database and were not imported."_s}));
        // No message was raised during the whole import.
        QVERIFY(m_msgs->keys().isEmpty());
        QVERIFY(storeConsistent(dm));
    }

    void absentHistoryAndAnnotationTables()
    {
        const QString path = buildCurrentSchema(true);
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        // All seven bookmarks are still imported. Only the visit date and the comment are missing.
        QCOMPARE(bms.size(), 7);
        QCOMPARE(bms[u"https://alpha.example/"_s].visited, 0.0);
        QCOMPARE(bms[u"https://beta.example/"_s].comment, QString());
    }

    void abortKeepsWhatWasRead()
    {
        const QString path = m_dir->filePath(u"places.sqlite"_s);
        {
            // All 300 inserts run in one transaction, so the whole file is written at once.
            PlacesDbBuilder b(path);
            b.begin();
            for (int i = 0; i < 300; ++i)
                b.bookmark(PlacesDbBuilder::kMenu, b.place(u"https://n%1.example/"_s.arg(i)), u"N%1"_s.arg(i));
            b.commit();
        }
        TDM dm;
        TImportRun run(dm);
        // Asks for an abort at the first report that has counted progress.
        run.onProgress = [&run](const TImportProgress &p) {
            if (p.done > 0)
                run.requestAbort();
        };
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path, {}, &run);
        QCOMPARE(r.status, TImportStatus::Aborted);
        // An abort keeps the bookmarks already stored and does not roll them back. The private
        // copy is still removed.
        QCOMPARE(dm.countActiveBMs(), 128); // the reader stopped at the item after the report
        QVERIFY(privateFolders().isEmpty());
        QVERIFY(storeConsistent(dm));
    }

    void notAPlacesDatabase_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("other database") << QByteArray("db");
        QTest::newRow("text file") << QByteArray("text");
    }
    void notAPlacesDatabase()
    {
        QFETCH(QByteArray, kind);
        const QString path = m_dir->filePath(u"places.sqlite"_s);
        // An SQLite file without any places tables, or a plain text file, must both end in
        // ReadError.
        if (kind == "db") {
            sqlite3 *h = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            sqlite3_exec(h, "CREATE TABLE urls (id INTEGER)", nullptr, nullptr, nullptr);
            sqlite3_close_v2(h);
        } else {
            QVERIFY(writeWholeFile(path, QByteArray("not a database at all, just some text\n").repeated(100)));
        }
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path, u"fromFirefoxPlaces"_s);
        QCOMPARE(r.status, TImportStatus::ReadError);
        QVERIFY(!r.errorText.isEmpty());
        // Nothing is created, not even the additional tag.
        QCOMPARE(dm.countActiveKWs(), 0);
        QVERIFY(privateFolders().isEmpty());
    }

    void missingFile()
    {
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, m_dir->filePath(u"none.sqlite"_s));
        QCOMPARE(r.status, TImportStatus::SourceNotFound);
        // A missing source raises exactly one message.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgDateiNotFound"_s});
    }

    // A profile of Firefox 50-55 (GUIDs, no roots table): menu and toolbar, two Firefox tags, orphans.
    void realProfileDump()
    {
        const QString sql = fixture(u"firefox/buku_places_ff5x.sql"_s);
        // The fixtures are optional, so the test is skipped rather than failed when they are
        // missing.
        if (!QFileInfo::exists(sql))
            QSKIP("the shared fixtures folder is not there");
        const QString path = m_dir->filePath(u"places.sqlite"_s);
        QVERIFY(databaseFromDump(sql, path));
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 15);
        QCOMPARE(bms[u"http://www.ubuntu.com/"_s].tags, QStringList {u"Ubuntu, and Free Software links"_s});
        // Directly in the toolbar means no folder tag, so the bookmark lands in the root keyset.
        QCOMPARE(bms[u"http://voyagerlive.org/"_s].keyset, kRootKS); // directly in the toolbar
        QCOMPARE(bms[u"https://addons.mozilla.org/fr/firefox/language-tools/"_s].tags,
            (QStringList {u"F+"_s, u"hello"_s, u"language"_s}));
        QCOMPARE(bms[u"https://addons.mozilla.org/fr/firefox/addon/adblock-plus/"_s].tags,
            (QStringList {u"F+"_s, u"language"_s}));
        QCOMPARE(bms[u"https://www.google.co.in/"_s].title, u"(https://www.google.co.in/)"_s);
        // Three place: queries in this profile are skipped.
        QCOMPARE(r.skippedQueries, 3);
        QCOMPARE(noteTexts(r),
            (QStringList {u"Bookmarks Menu: 10 bookmarks read"_s, u"Bookmarks Toolbar: 5 bookmarks read"_s,
                u"28 bookmarks lie outside every bookmark folder of the database and were not imported."_s}));
    }

    // A trimmed Firefox 78 dump without root rows: nothing lies below a root, and the report says so.
    void dumpWithoutRoots()
    {
        const QString sql = fixture(u"firefox/bleachbit_places_ff78_partial.sql"_s);
        if (!QFileInfo::exists(sql))
            QSKIP("the shared fixtures folder is not there");
        const QString path = m_dir->filePath(u"places.sqlite"_s);
        QVERIFY(databaseFromDump(sql, path));
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::FirefoxPlaces, path);
        QCOMPARE(r.status, TImportStatus::Done);
        // Without root rows, every bookmark counts as outside every folder, and none is imported.
        QCOMPARE(dm.countActiveBMs(), 0);
        QCOMPARE(noteTexts(r),
            QStringList {u"11 bookmarks lie outside every bookmark folder of the database and were not imported."_s});
    }
};

QTEST_GUILESS_MAIN(tst_placesimport)
#include "tst_placesimport.moc"
