// The PowerMarks reader (type 4): tagged keywords become tags, ratings optionally too.
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// mdata parts after "mdata=": 1 ?, 2 created, 3 visited, ..., 11 visits, 12 rating (hexadecimal).
// 0x5F5E1000 = 1600000000, 0x6553F100 = 1700000000.
const QByteArray kExport = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                           "<!--Powermarks Format 3.5-->\n"
                           "<!--kword=[news]-->\n"
                           "<!--kword=[C\\+\\+]-->\n"
                           "<!--kword=[Caf&eacute;]-->\n"
                           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                           "<DT><A HREF=\"https://a.example/\">Alpha &amp; more</A>\n"
                           "<DD><!--KEYWORDS-->NEWS daily c+\\+ caf&eacute;<!--NOTES-->A note<!--DESC-->A description"
                           "<!--USER FIELD-->  <!--mdata=[x][5F5E1000][6553F100][0][0][0][0][0][0][0][1F][A]--><BR>\n"
                           "<DT><A HREF=\"https://b.example/\"></A>\n"
                           "<DD><!--KEYWORDS-->daily<!--NOTES--><!--DESC-->Only desc<!--USER FIELD-->field"
                           "<!--mdata=[x][0][0][0][0][0][0][0][0][0][2][5]--><BR>\n"
                           "<DT><A HREF=\"https://c.example/\">Gamma</A>\n"
                           "<DD><!--KEYWORDS-->news<!--mdata=[x][zz][0][0][0][0][0][0][0][0][0][Z]--><BR>\n"
                           "<DT><A HREF=\"https://d.example/\">No metadata</A>\n"
                           "<DT><A HREF=\"https://e.example/\">Zero</A>\n"
                           "<DD><!--mdata=[x][0][0][0][0][0][0][0][0][0][0][0]--><BR>\n"
                           "</DL><p>\n";
} // namespace

class tst_powermarksimport : public QObject
{
    Q_OBJECT

private:
    // Created in init and released in cleanup in the reverse order.
    std::unique_ptr<TestHooks> m_hooks;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Builds the request directly instead of going through importFrom, so that ratingsToTags can
    // be set. An empty tag means no additional tag is added.
    TImportResult importPm(TDM &dm, const QString &path, bool ratings, const QString &tag = {})
    {
        TImportRun run(dm);
        TImportRequest req;
        req.source = TImportSource::PowerMarks;
        req.path = path;
        req.additionalTag = tag;
        req.ratingsToTags = ratings;
        return run.run(req);
    }

private Q_SLOTS:
    void init()
    {
        // Any warning matching "Text not found" fails the test.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_hooks = std::make_unique<TestHooks>();
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
        m_hooks.reset();
    }

    void taggedKeywordsAndRatings_data()
    {
        QTest::addColumn<bool>("ratings");
        QTest::newRow("ratings to tags") << true;
        QTest::newRow("no rating tags") << false;
    }
    void taggedKeywordsAndRatings()
    {
        QFETCH(bool, ratings);
        const QString path = writeTemp(m_dir->path(), u"pm.html"_s, kExport);
        TDM dm;
        const TImportResult r = importPm(dm, path, ratings, u"fromPowermarks"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        QVERIFY(m_msgs->keys().isEmpty());
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 5);
        const QString extra = u"fromPowermarks"_s;
        // Keywords match tagged ones ignoring case and take the tagged spelling; "daily" is not tagged.
        QStringList alphaTags {u"C+\\+"_s, u"Café"_s, extra, u"news"_s};
        if (ratings)
            alphaTags << u"Rating10"_s;
        QCOMPARE(bms[u"https://a.example/"_s].tags, sortedCi(alphaTags));
        QCOMPARE(bms[u"https://a.example/"_s].title, u"Alpha & more"_s);
        // The notes and the description are joined by CRLF. The user field holding only spaces
        // adds nothing.
        QCOMPARE(bms[u"https://a.example/"_s].comment, u"A note\r\nA description"_s);
        QCOMPARE(bms[u"https://a.example/"_s].created, unixSecondsToDate(1600000000));
        QCOMPARE(bms[u"https://a.example/"_s].visited, unixSecondsToDate(1700000000));
        // The visits part 1F is hexadecimal 31.
        QCOMPARE(dm.BM(bms[u"https://a.example/"_s].id).visits, 31);
        QCOMPARE(bms[u"https://b.example/"_s].title, u"(https://b.example/)"_s);
        // B has no notes, so its comment starts with the description, followed by the user field.
        QCOMPARE(bms[u"https://b.example/"_s].comment, u"Only desc\r\nfield"_s);
        QCOMPARE(
            bms[u"https://b.example/"_s].tags, ratings ? (QStringList {extra, u"Rating5"_s}) : QStringList {extra});
        // "Z" is no rating; an unreadable time is none.
        QCOMPARE(bms[u"https://c.example/"_s].tags, (QStringList {extra, u"news"_s}));
        // The created part "zz" is no hexadecimal number, so the created date stays 0.
        QCOMPARE(bms[u"https://c.example/"_s].created, 0.0);
        // An entry without a DD line gets only the additional tag and an empty comment.
        QCOMPARE(bms[u"https://d.example/"_s].tags, QStringList {extra});
        QCOMPARE(bms[u"https://d.example/"_s].comment, QString());
        // Rating 0 produces no rating tag.
        QCOMPARE(bms[u"https://e.example/"_s].tags, QStringList {extra});
        QCOMPARE(dm.KW(tagId(dm, u"news"_s)).note, u"Tag created from tagged keyword in Powermarks"_s);
        QCOMPARE(tagId(dm, u"daily"_s), kNoId);
        if (ratings) {
            QCOMPARE(dm.KW(tagId(dm, u"Rating10"_s)).note, u"Tag created from rating in Powermarks"_s);
            // The additional tags are fromPowermarks, Rating10 from A and Rating5 from B.
            QCOMPARE(dm.importCounters.kwCreated[int(kOriginAdditional)], 3); // the extra tag and two ratings
        }
        // The three source tags are news, C+\+ and Café, one for each tagged keyword.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginSource)], 3);
        QVERIFY(storeConsistent(dm));
    }

    void notAPowerMarksFileAsks()
    {
        QByteArray other = kExport;
        other.replace("<!--Powermarks Format 3.5-->", "<!--something else-->");
        const QString path = writeTemp(m_dir->path(), u"pm.html"_s, other);
        // Cancel answers the question about the unknown header, so the import is declined before
        // anything is created.
        m_msgs->answer(TMsgAnswer::Cancel);
        TDM dm;
        const TImportResult r = importPm(dm, path, true, u"fromPowermarks"_s);
        QCOMPARE(r.status, TImportStatus::Declined);
        QCOMPARE(m_msgs->keys(), QStringList {u"qKeinePMBMdatei"_s});
        QCOMPARE(dm.countActiveKWs(), 0);
    }

    void manyTaggedKeywordsAsk_data()
    {
        QTest::addColumn<int>("keywords");
        QTest::addColumn<int>("bookmarks");
        QTest::addColumn<bool>("asked");
        // The rows place the threshold: 500 / 5 = 100, and 101 is not below it, so the user is
        // asked. 510 / 5 = 102, and 101 is below it, so nobody is asked. With 100 keywords on 10
        // bookmarks, 100 is far above 10 / 5 = 2, yet nobody is asked, so 100 tagged keywords are
        // too few to ask at all.
        QTest::newRow("101 on 500") << 101 << 500 << true;
        QTest::newRow("101 on 506") << 101 << 506 << true; // 506 / 5 rounds to 101: not below
        QTest::newRow("101 on 510") << 101 << 510 << false;
        QTest::newRow("100 on 10") << 100 << 10 << false;
    }
    void manyTaggedKeywordsAsk()
    {
        QFETCH(int, keywords);
        QFETCH(int, bookmarks);
        QFETCH(bool, asked);
        QByteArray b = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!--Powermarks Format 3.5-->\n";
        for (int i = 0; i < keywords; ++i)
            b += "<!--kword=[k" + QByteArray::number(i) + "]-->\n";
        b += "<DL><p>\n";
        for (int i = 0; i < bookmarks; ++i)
            b += "<DT><A HREF=\"https://n" + QByteArray::number(i) + ".example/\">N</A>\n";
        const QString path = writeTemp(m_dir->path(), u"pm.html"_s, b);
        // In the asked rows, Cancel declines the import, so no bookmark is stored.
        m_msgs->answer(TMsgAnswer::Cancel);
        TDM dm;
        const TImportResult r = importPm(dm, path, true);
        QCOMPARE(m_msgs->keys(), asked ? QStringList {u"qPMsehrVieleTaggedKWs"_s} : QStringList {});
        QCOMPARE(r.status, asked ? TImportStatus::Declined : TImportStatus::Done);
        QCOMPARE(dm.countActiveBMs(), asked ? 0 : bookmarks);
    }
};

QTEST_GUILESS_MAIN(tst_powermarksimport)
#include "tst_powermarksimport.moc"
