// The reader of Chromium-family "Bookmarks" files (type 8).
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// tests/data/chromium/Bookmarks: dates in µs since 1601; 13'300'000'000'000'000 µs = 1'655'526'400 s since 1970.
QByteArray bookmarksFile()
{
    // Reads the shared data file as text and turns it back into UTF-8 bytes for writeTemp and for
    // the cut in unreadable_data.
    return readWholeFile(testData(u"chromium/Bookmarks"_s)).toUtf8();
}
} // namespace

class tst_chromiumimport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Qt Test runs init before and cleanup after every test function, so each one gets fresh
    // hooks, clock, message recorder and an empty temporary folder; any warning matching "Text not
    // found" fails the test.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Released in the reverse of the order init made them.
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
    }

    void nestedFolders()
    {
        const QString path = writeTemp(m_dir->path(), u"Bookmarks"_s, bookmarksFile());
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Chromium, path, u"fromChromium"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        // Six bookmarks, matching the note lines below: 4 + 1 + 1.
        QCOMPARE(bms.size(), 6);
        const QString extra = u"fromChromium"_s;
        // The roots add no tag; titles stand as written.
        QCOMPARE(bms[u"https://fish.example/"_s].tags, QStringList {extra});
        // The entity stays as written, while the Netscape reader in tst_crkImport turns "A &amp;
        // co" into "A & co".
        QCOMPARE(bms[u"https://fish.example/"_s].title, u"Fish &amp; Chips"_s);
        QCOMPARE(bms[u"https://fish.example/"_s].created, unixSecondsToDate(1'655'526'400));
        QCOMPARE(bms[u"https://fish.example/"_s].visited, unixSecondsToDate(1'665'526'400));
        QCOMPARE(bms[u"https://deep.example/"_s].tags, (QStringList {extra, u"Rust"_s, u"Work"_s}));
        // A bookmark without a title gets its address in parentheses, and one without a date gets
        // 0.0.
        QCOMPARE(bms[u"https://deep.example/"_s].title, u"(https://deep.example/)"_s);
        QCOMPARE(bms[u"https://deep.example/"_s].created, 0.0);
        // A folder with no name becomes the tag "( )"; the expected lists are in case-insensitive
        // alphabetical order.
        QCOMPARE(bms[u"https://nameless.example/"_s].tags, (QStringList {u"( )"_s, extra, u"Work"_s}));
        QCOMPARE(bms[u"https://work.example/"_s].tags, (QStringList {extra, u"Work"_s}));
        QCOMPARE(bms[u"https://rust.example/"_s].tags, (QStringList {extra, u"Rust"_s}));
        QCOMPARE(bms[u"https://phone.example/"_s].tags, QStringList {extra});
        // Rust lies directly below a root in "other": a TopTag from then on.
        QVERIFY(dm.KW(tagId(dm, u"Work"_s)).topTag);
        QVERIFY(dm.KW(tagId(dm, u"Rust"_s)).topTag);
        // The bookmark of the nameless folder also carries Work, so that folder sits inside Work
        // rather than directly below a root.
        QVERIFY(!dm.KW(tagId(dm, u"( )"_s)).topTag);
        // Compared through chromiumDate: 13290000000000000 µs since 1601 is 13290000000 −
        // 11644473600 = 1645526400 s since 1970.
        QCOMPARE(dm.KW(tagId(dm, u"Work"_s)).created, chromiumDate(u"13290000000000000"));
        // Reading the data file raises exactly one problem message.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgPrblWithImportItem"_s});
        QCOMPARE(noteTexts(r),
            (QStringList {u"Bookmarks bar: 4 bookmarks read"_s, u"Other bookmarks: 1 bookmarks read"_s,
                u"Mobile bookmarks: 1 bookmarks read"_s}));
        QVERIFY(storeConsistent(dm));
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The first 300 bytes cut the JSON off mid-document.
        QTest::newRow("broken JSON") << bookmarksFile().left(300);
        // Valid JSON whose bookmarks member is an array, so there are no roots to read.
        QTest::newRow("no roots") << QByteArray(R"({"version": 1, "bookmarks": []})");
        QTest::newRow("array") << QByteArray("[1, 2, 3]");
    }
    void unreadable()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeTemp(m_dir->path(), u"Bookmarks"_s, bytes);
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Chromium, path, u"fromChromium"_s);
        QCOMPARE(r.status, TImportStatus::ReadError);
        QVERIFY(!r.errorText.isEmpty());
        // A read error leaves the store untouched: not even the additional tag is created.
        QCOMPARE(dm.countActiveKWs(), 0);
        QCOMPARE(dm.countActiveBMs(), 0);
    }

    void chromiumDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("unixSecs");
        QTest::newRow("zero") << u"0"_s << qint64(0);
        // 11644473500000000 µs is 100 s before 1970 (1601 to 1970 is 11644473600 s), which gives
        // 0.
        QTest::newRow("before 1970") << u"11644473500000000"_s << qint64(0);
        QTest::newRow("not a number") << u"soon"_s << qint64(0);
        // 13300000000 s − 11644473600 s = 1655526400 s; the remaining 123456 µs still compare
        // equal here.
        QTest::newRow("2022") << u"13300000000123456"_s << qint64(1'655'526'400);
    }
    void chromiumDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, unixSecs);
        // Rows with 0 expect 0.0 directly instead of unixSecondsToDate(0).
        QCOMPARE(chromiumDate(text), unixSecs == 0 ? 0.0 : unixSecondsToDate(unixSecs));
    }
};

QTEST_GUILESS_MAIN(tst_chromiumimport)
#include "tst_chromiumimport.moc"
