// The Favorites reader (type 1): a folder tree of .url shortcuts.
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Each test function gets fresh hooks, clock, messages and temporary directory from init, and
// cleanup drops them again, so no state carries over between tests.
class tst_favoritesimport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;

    // The import root lies inside the temporary directory, so it does not exist until shortcut
    // writes the first file there.
    QString root() const { return m_dir->filePath(u"Favorites"_s); }

    // Creates the parent folders of rel under the root as needed, then writes body as the whole
    // file; if either step fails, the test fails.
    void shortcut(const QString &rel, const QByteArray &body)
    {
        const QString path = root() + QLatin1Char('/') + rel;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeWholeFile(path, body));
    }
    // Builds a shortcut body with CRLF line ends that gives the address both as BASEURL and as
    // URL.
    static QByteArray url(const QByteArray &u)
    {
        return "[DEFAULT]\r\nBASEURL=" + u + "\r\n[InternetShortcut]\r\nURL=" + u + "\r\n";
    }

    // Top.url at the root; Work/News/a.url; Work/b.url; Other/News/c.url; a hidden folder with a shortcut; a
    // hidden shortcut; a symbolic link from Work/loop back to the root; a shortcut without address.
    void buildTree()
    {
        shortcut(u"Top.url"_s, url("https://top.example/"));
        shortcut(u"Work/News/A news.url"_s, url("https://a.example/?x=1;y=2"));
        shortcut(u"Work/B.URL"_s, url("https://b.example/"));
        // This one has LF line ends, a lower-case key and blanks around the =, and must still be
        // read.
        shortcut(u"Other/News/C.url"_s, "[InternetShortcut]\nurl = https://c.example/\n");
        shortcut(u".hidden/H.url"_s, url("https://hidden.example/"));
        shortcut(u"Work/.secret.url"_s, url("https://secret.example/"));
        // A .txt file holding a URL line must not be imported; only four addresses are expected
        // afterward.
        shortcut(u"Work/notes.txt"_s, "URL=https://txt.example/");
        // No URL line: this is the shortcut without an address that the import asks about.
        shortcut(u"Empty.url"_s, "[InternetShortcut]\r\nIconIndex=0\r\n");
        // The symbolic link points back at the root; the tests expect the walk neither to loop
        // through it nor to make a loop tag.
        QVERIFY(QFile::link(root(), root() + u"/Work/loop"_s));
    }

private Q_SLOTS:
    void init()
    {
        // Only warnings matching Text not found fail a test here.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The directory goes first, then the fakes in reverse order of creation.
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
    }

    void foldersBecomeTags()
    {
        buildTree();
        TDM dm;
        // fromIE is the extra tag that every imported bookmark receives.
        const TImportResult r = importFrom(dm, TImportSource::Favorites, root(), u"fromIE"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(sortedCi(bms.keys()),
            sortedCi({u"https://top.example/"_s, u"https://a.example/?x=1;y=2"_s, u"https://b.example/"_s,
                u"https://c.example/"_s}));
        QCOMPARE(bms[u"https://top.example/"_s].tags, QStringList {u"fromIE"_s});
        QCOMPARE(bms[u"https://top.example/"_s].title, u"Top"_s);
        // Tags come out sorted: the extra tag together with the names of the folders on the path.
        QCOMPARE(bms[u"https://a.example/?x=1;y=2"_s].tags, (QStringList {u"fromIE"_s, u"News"_s, u"Work"_s}));
        QCOMPARE(bms[u"https://a.example/?x=1;y=2"_s].title, u"A news"_s);
        // The title is the file name without its extension whatever the extension's case, so B.URL
        // gives B.
        QCOMPARE(bms[u"https://b.example/"_s].title, u"B"_s);
        QCOMPARE(bms[u"https://c.example/"_s].tags, (QStringList {u"fromIE"_s, u"News"_s, u"Other"_s}));
        // Two folders named News are one tag; only folders directly in the root are TopTags.
        QVERIFY(dm.KW(tagId(dm, u"Work"_s)).topTag);
        QVERIFY(dm.KW(tagId(dm, u"Other"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"News"_s)).topTag);
        // Three folder tags were created: Work, Other and a single News.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginFolder)], 3);
        QCOMPARE(tagId(dm, u"loop"_s), kNoId);
        QCOMPARE(tagId(dm, u".hidden"_s), kNoId);
        // The shortcut without address asked once and was skipped.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgPrblWithImportItem"_s});
        QCOMPARE(r.skippedEmptyUrls, 1);
        // The created time must be set to a positive value.
        QVERIFY(dm.BM(bms[u"https://top.example/"_s].id).created > 0);
        QVERIFY(storeConsistent(dm));
    }

    void withoutAdditionalTagTopLevelHasNoTags()
    {
        buildTree();
        TDM dm;
        QCOMPARE(importFrom(dm, TImportSource::Favorites, root()).status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        // Without an extra tag, a shortcut at the root lands in the root keyset kRootKS.
        QCOMPARE(bms[u"https://top.example/"_s].keyset, kRootKS);
        QCOMPARE(bms[u"https://b.example/"_s].tags, QStringList {u"Work"_s});
    }

    void cancelAtAQuestionAborts()
    {
        // A.url has no address, so the import asks about it; the fake answers Cancel, and nothing,
        // not even Z/B.url, is kept.
        shortcut(u"A.url"_s, "[InternetShortcut]\r\n");
        shortcut(u"Z/B.url"_s, url("https://b.example/"));
        m_msgs->answer(TMsgAnswer::Cancel);
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Favorites, root());
        QCOMPARE(r.status, TImportStatus::Aborted);
        QCOMPARE(dm.countActiveBMs(), 0);
    }

    void missingFolder()
    {
        TDM dm;
        const TImportResult r = importFrom(dm, TImportSource::Favorites, m_dir->filePath(u"nowhere"_s), u"x"_s);
        QCOMPARE(r.status, TImportStatus::SourceNotFound);
        // The missing root is reported once under msgDateiNotFound, and no tag, not even x, is
        // created.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgDateiNotFound"_s});
        QCOMPARE(dm.countActiveKWs(), 0);
    }

    void secondImportIgnoresAll()
    {
        buildTree();
        TDM dm;
        importFrom(dm, TImportSource::Favorites, root(), u"fromIE"_s);
        importFrom(dm, TImportSource::Favorites, root(), u"fromIE"_s);
        // All four bookmarks are ignored the second time, and bmCreated reads zero, so the
        // counters hold only the latest import.
        QCOMPARE(dm.importCounters.bmIgnored, 4);
        QCOMPARE(dm.importCounters.bmCreated, 0);
    }
};

QTEST_GUILESS_MAIN(tst_favoritesimport)
#include "tst_favoritesimport.moc"
