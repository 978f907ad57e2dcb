// The Opera hotlist reader (type 3).
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_operaimport : public QObject
{
    Q_OBJECT

private:
    // Each of these four fixtures is rebuilt by init() before every test function and every data
    // row, and is released by cleanup(), so no state carries over between rows.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;

    // A hotlist as Opera writes it: tab-indented keys, CR LF, a folder closed by "-", a stray "-" at the top,
    // the trash folder last. name is the non-ASCII folder name in the file's encoding.
    static QByteArray hotlist(const QByteArray &options, const QByteArray &zurich)
    {
        // Tracing the nesting: Start sits at the top; zurich.example is inside the quoted folder;
        // Deep is inside Inner, which is inside that folder. The first "-" closes Inner, the
        // second closes the outer folder, and the third has nothing open. After is back at the
        // top. Trash holds Gone (inside Old) and Gone too, which is the count of 2 the test
        // expects.
        QByteArray b = "Opera Hotlist version 2.0\r\n" + options
            + "\r\n"
              "#URL\r\n\tID=1\r\n\tNAME=Start &amp; more\r\n\tURL=https://start.example/\r\n"
              "\tCREATED=1143401178\r\n\tVISITED=1143433561\r\n\tDESCRIPTION=line one\x02\x02line two\r\n\r\n"
              "#FOLDER\r\n\tID=2\r\n\tNAME=\""
            + zurich
            + "\"\r\n\tCREATED=1143403068\r\n\r\n"
              "#URL\r\n\tNAME=\r\n\tURL=https://zurich.example/\r\n\r\n"
              "#FOLDER\r\n\tNAME=Inner\r\n\r\n"
              "#URL\r\n\tNAME=Deep\r\n\tURL=https://deep.example/\r\n\r\n"
              "-\r\n"
              "#SEPERATOR\r\n\tID=9\r\n\r\n"
              "#URL\r\n\tNAME=No address\r\n\r\n"
              "-\r\n"
              "-\r\n"
              "#URL\r\n\tNAME=After\r\n\tURL=https://after.example/\r\n\r\n"
              "#FOLDER\r\n\tNAME=Trash\r\n\tTRASH FOLDER=YES\r\n\r\n"
              "#FOLDER\r\n\tNAME=Old\r\n\r\n"
              "#URL\r\n\tNAME=Gone\r\n\tURL=https://gone.example/\r\n\r\n"
              "-\r\n"
              "#URL\r\n\tNAME=Gone too\r\n\tURL=https://gone2.example/\r\n\r\n"
              "-\r\n";
        return b;
    }

private Q_SLOTS:
    void init()
    {
        // Any warning that matches this pattern during the test turns into a failure instead of
        // being logged.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of creation. Resetting the QTemporaryDir deletes the
        // directory together with the hotlist written into it.
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
    }

    void readsTabIndentedHotlist_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Both rows hold the same records. One declares utf8 in the options line and spells the
        // folder name in UTF-8 bytes. The other has an empty options line and uses the single
        // Windows-1252 byte for ü. Both must yield the tag "Zürich".
        QTest::newRow("utf8") << hotlist("Options: encoding = utf8, version=3", "Z\xC3\xBCrich");
        QTest::newRow("windows-1252") << hotlist("", "Z\xFCrich");
    }
    void readsTabIndentedHotlist()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeTemp(m_dir->path(), u"opera6.adr"_s, bytes);
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Opera, path, u"fromOpera"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        // Both lists are sorted the same way, so only the set of addresses matters. The record
        // without a URL, the separator and both trashed bookmarks are absent.
        QCOMPARE(sortedCi(bms.keys()),
            sortedCi({u"https://start.example/"_s, u"https://zurich.example/"_s, u"https://deep.example/"_s,
                u"https://after.example/"_s}));
        const BmView start = bms[u"https://start.example/"_s];
        // The title arrives with "&amp;" turned into "&".
        QCOMPARE(start.title, u"Start & more"_s);
        QCOMPARE(start.tags, QStringList {u"fromOpera"_s});
        // The pair of 0x02 bytes in DESCRIPTION must come back as CR LF.
        QCOMPARE(start.comment, u"line one\r\nline two"_s);
        QCOMPARE(start.created, unixSecondsToDate(1143401178));
        QCOMPARE(start.visited, unixSecondsToDate(1143433561));
        QCOMPARE(bms[u"https://zurich.example/"_s].tags, (QStringList {u"fromOpera"_s, u"Zürich"_s}));
        // The URL record has an empty NAME, so its title is the address in parentheses.
        QCOMPARE(bms[u"https://zurich.example/"_s].title, u"(https://zurich.example/)"_s);
        // A nested bookmark carries the names of every enclosing folder besides the import tag.
        QCOMPARE(bms[u"https://deep.example/"_s].tags, (QStringList {u"fromOpera"_s, u"Inner"_s, u"Zürich"_s}));
        // The stray "-" at the top closed nothing: the additional tag stays.
        QCOMPARE(bms[u"https://after.example/"_s].tags, QStringList {u"fromOpera"_s});
        const TId zurich = tagId(dm, u"Zürich"_s);
        // Only a folder at the top level of the hotlist becomes a top tag; Inner, one level down,
        // does not. The folder's CREATED seconds carry over to the tag.
        QVERIFY(dm.KW(zurich).topTag);
        QCOMPARE(dm.KW(zurich).created, unixSecondsToDate(1143403068));
        QVERIFY(!dm.KW(tagId(dm, u"Inner"_s)).topTag);
        // The trash and what it holds are left out, and the report says so.
        QCOMPARE(tagId(dm, u"Trash"_s), kNoId);
        QCOMPARE(tagId(dm, u"Old"_s), kNoId);
        // The skipped trash is reported as a note in the result and counts both bookmarks inside
        // it, including the one in its subfolder.
        QCOMPARE(noteTexts(r), QStringList {u"Opera's trash folder was skipped (2 bookmarks in it)."_s});
        QCOMPARE(m_msgs->keys(), QStringList {u"msgPrblWithImportItem"_s});
        QVERIFY(storeConsistent(dm));
    }

    void notAHotlistAsks_data()
    {
        QTest::addColumn<TMsgAnswer>("answer");
        QTest::addColumn<TImportStatus>("status");
        // Answering Ok goes on with the import; Cancel ends it with Declined.
        QTest::newRow("ok") << TMsgAnswer::Ok << TImportStatus::Done;
        QTest::newRow("cancel") << TMsgAnswer::Cancel << TImportStatus::Declined;
    }
    void notAHotlistAsks()
    {
        QFETCH(TMsgAnswer, answer);
        QFETCH(TImportStatus, status);
        const QString path
            = writeTemp(m_dir->path(), u"x.adr"_s, "Some other file\n#URL\n\tNAME=A\n\tURL=https://a.example/\n");
        m_msgs->answer(answer);
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Opera, path, u"fromOpera"_s);
        QCOMPARE(r.status, status);
        QCOMPARE(m_msgs->keys(), QStringList {u"qKeineOperaBMdatei"_s});
        // On Ok, the single record is imported; on Cancel, the store stays empty.
        QCOMPARE(dm.countActiveBMs(), status == TImportStatus::Done ? 1 : 0);
        QCOMPARE(dm.countActiveKWs(), status == TImportStatus::Done ? 1 : 0);
    }

    void realHotlist()
    {
        // This reads a hotlist from the shared fixtures, and the test skips itself when that file
        // is absent.
        const QString path = fixture(u"opera/mr_opera6.adr"_s);
        if (!QFileInfo::exists(path))
            QSKIP("the shared fixtures folder is not there");
        TDM dm;
        // No import tag is passed here, so the expected tags below are only folder names.
        const TImportResult r = importFrom(dm, TImportSource::Opera, path);
        QCOMPARE(r.status, TImportStatus::Done);
        QVERIFY(m_msgs->keys().isEmpty()); // every record has an address
        const auto bms = bookmarksByUrl(dm);
        // Nineteen bookmarks are expected, with the trash folder's contents not counted.
        QCOMPARE(bms.size(), 19);
        const BmView wiki
            = bms[u"http://ja.wikipedia.org/wiki/%E3%83%A1%E3%82%A4%E3%83%B3%E3%83%9A%E3%83%BC%E3%82%B8"_s];
        QCOMPARE(wiki.title, u"メインページ - Wikipedia"_s);
        QCOMPARE(wiki.tags, QStringList {u"4-日本語"_s});
        QVERIFY(wiki.comment.startsWith(u"ウィキペディアへようこそ。"_s));
        QCOMPARE(wiki.visited, unixSecondsToDate(1143433561));
        QCOMPARE(bms[u"http://www.google.com/search?q=%s&sourceid=opera&num=%i&ie=utf-8&oe=utf-8"_s].tags,
            (QStringList {u"2-Quick Searches"_s, u"2.1-misc"_s}));
        // A bookmark at the top of the hotlist, outside any folder and with no import tag, ends up
        // with the root keyset.
        QCOMPARE(bms[u"http://search.opera.com/?search=%s&global=no"_s].keyset, kRootKS);
        QVERIFY(dm.KW(tagId(dm, u"1-Bookmarks Toolbar Folder"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"2.1-misc"_s)).topTag);
        QCOMPARE(tagId(dm, u"Trash"_s), kNoId);
        // The trash note appears even when the trash folder is empty.
        QCOMPARE(noteTexts(r), QStringList {u"Opera's trash folder was skipped (0 bookmarks in it)."_s});
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_operaimport)
#include "tst_operaimport.moc"
