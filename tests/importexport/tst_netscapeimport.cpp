// The Netscape/Mozilla bookmarks reader on hand-written files in the shapes real exporters write,
// its edge cases, the mended faults, and the real files of the shared fixtures folder.
#include "importexport/zbtHtmlParser.h"
#include "importexport/zbtImport.h"
#include "importexport/zbtImportTestUtil.h"
#include "support/zbtTestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {
// Builds the start of a Netscape bookmark file: doctype, title and H1. It adds a UTF-8 charset
// meta unless utf8 is false, which tests pass when they supply their own metas.
QByteArray nsHeader(bool utf8 = true)
{
    QByteArray h = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n";
    if (utf8)
        h += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n";
    return h + "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n";
}

// A short form for the stored date of a Unix second count, so expected dates read as the numbers
// written in the fixtures.
TDateTime at(qint64 secs)
{
    return unixSecondsToDate(secs);
}
} // namespace

// Tests of the Netscape bookmark reader. init and cleanup give each test function a fresh fake
// clock, message sink and temporary directory.
class tst_netscapeimport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessages> m_msgs;
    // Holds the HTML files that write creates; it is removed together with its contents in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Writes the bytes into the temporary directory and returns the path. A later call with the
    // same name overwrites the earlier file.
    QString write(const QByteArray &bytes, const QString &name = u"b.html"_s)
    {
        return writeTemp(m_dir->path(), name, bytes);
    }

private Q_SLOTS:
    void init()
    {
        // Any warning matching "Text not found" fails the current test.
        QTest::failOnWarning(QRegularExpression(u"Text not found"_s));
        m_clock = std::make_unique<FakeClock>();
        m_msgs = std::make_unique<FakeMessages>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Torn down in the reverse order of creation; the directory goes with its files.
        m_dir.reset();
        m_msgs.reset();
        m_clock.reset();
    }

    // ---- hand-written fixtures in the shapes real exporters write ---------------------------

    void firefoxExport()
    {
        TDM dm;
        // The additional tag is passed explicitly and matches the default the source table gives
        // for this source.
        const TImportResult r = importNetscape(dm, testData(u"netscape/firefox_export.html"_s), u"fromFirefox"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        // A well-formed export asks no question and shows no message.
        QCOMPARE(m_msgs->keys(), QStringList());
        QCOMPARE(r.skippedQueries, 3); // the place: entries
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));

        const auto bms = bookmarksByUrl(dm);
        // 14 bookmarks remain after the place: entries are skipped.
        QCOMPARE(bms.size(), 14);

        const BmView help = bms.value(u"https://support.mozilla.org/products/firefox"_s);
        QCOMPARE(help.title, u"Get Help"_s);
        QCOMPARE(help.tags, (QStringList {u"fromFirefox"_s, u"Mozilla Firefox"_s}));
        QCOMPARE(help.created, at(1700000011));
        // The import date is set to nowDate().
        QCOMPARE(help.imported, nowDate());
        // A folder directly at the top level becomes a top tag and takes a creation date from the
        // file.
        QVERIFY(dm.KW(tagId(dm, u"Mozilla Firefox"_s)).topTag);
        QCOMPARE(dm.KW(tagId(dm, u"Mozilla Firefox"_s)).created, at(1700000010));
        // The additional tag is not a top tag.
        QVERIFY(!dm.KW(tagId(dm, u"fromFirefox"_s)).topTag);

        // UTF-8 stays on after the Content-Security-Policy meta; TAGS become tags beside the folder tags.
        const BmView muc = bms.value(u"https://de.wikipedia.org/wiki/M%C3%BCnchen"_s);
        QCOMPARE(muc.title, u"M\u00FCnchen \u2013 Wikipedia"_s);
        QCOMPARE(muc.comment, u"Landeshauptstadt des Freistaates Bayern & gr\u00F6\u00DFte Stadt Bayerns"_s);
        QCOMPARE(muc.tags, (QStringList {u"fromFirefox"_s, u"Reise"_s, u"St\u00E4dte"_s}));
        QCOMPARE(muc.created, at(1690000000));

        // A long query string full of & and dots must survive unchanged as the lookup key.
        const BmView heise
            = bms.value(u"https://www.heise.de/?wt_mc=rss.red.ho.ho.atom.beitrag.beitrag&utm_source=x"_s);
        QCOMPARE(heise.title, u"heise online \u2013 IT-News, Nachrichten und Hintergr\u00FCnde"_s);
        QCOMPARE(heise.tags, (QStringList {u"fromFirefox"_s, u"news"_s}));

        // A javascript: bookmarklet is imported like any other address, and its title keeps its
        // quotes.
        QCOMPARE(bms.value(u"javascript:(function(){location.href='https://web.archive.org/save/'"
                           "+encodeURIComponent(location.href)})()"_s)
                     .title,
            u"Save to \"Wayback\""_s);

        // A folder's description (DD after H3) is no bookmark's comment.
        const BmView started = bms.value(u"https://www.mozilla.org/en-US/firefox/central/"_s);
        QCOMPARE(started.comment, QString());
        QCOMPARE(started.tags, (QStringList {u"Bookmarks Toolbar"_s, u"fromFirefox"_s}));

        // News inside Work inside the toolbar: the toolbar is a TopTag, Work and News are not. The folder
        // News finds the tag "news" that a TAGS attribute created before (tags are case-insensitive).
        const BmView lwn = bms.value(u"https://lwn.net/"_s);
        // sortedCi builds the expected list in the same case-insensitive order used by the literal
        // lists elsewhere.
        QCOMPARE(lwn.tags,
            sortedCi({u"fromFirefox"_s, u"Bookmarks Toolbar"_s, u"Work"_s, u"news"_s, u"linux"_s, u"kernel news"_s}));
        // A line break inside the description becomes CR LF.
        QCOMPARE(lwn.comment, u"News from the source\r\n\u2014 weekly edition on Thursdays"_s);
        QVERIFY(dm.KW(tagId(dm, u"Bookmarks Toolbar"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"Work"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"news"_s)).topTag);
        const BmView hn = bms.value(u"https://news.ycombinator.com/"_s);
        QCOMPARE(hn.created, 0.0); // ADD_DATE="0": no creation date
        QCOMPARE(hn.tags, sortedCi({u"fromFirefox"_s, u"Bookmarks Toolbar"_s, u"Work"_s, u"news"_s}));

        const BmView gitlab
            = bms.value(u"https://gitlab.example.com/team/project/-/merge_requests?scope=all&state=opened"_s);
        QCOMPARE(gitlab.title, u"Merge requests \u00B7 team / project \u00B7 GitLab"_s);

        const BmView jp = bms.value(u"https://example.org/%E6%97%A5%E6%9C%AC"_s);
        // A character outside the Basic Multilingual Plane survives in the title.
        QCOMPARE(jp.title, u"\u65E5\u672C\u8A9E\u306E\u30DA\u30FC\u30B8 \U0001F38C"_s);
        QCOMPARE(jp.tags, sortedCi({u"fromFirefox"_s, u"Other Bookmarks"_s, u"\u65E5\u672C\u8A9E"_s}));

        // An empty title is replaced by the address in parentheses.
        QCOMPARE(bms.value(u"https://example.org/empty-title"_s).title, u"(https://example.org/empty-title)"_s);
        const BmView nameless = bms.value(u"https://example.org/in-nameless-folder"_s);
        // A folder without a name contributes the tag "( )".
        QCOMPARE(nameless.tags, sortedCi({u"fromFirefox"_s, u"Other Bookmarks"_s, u"( )"_s}));
        // This nameless folder sits inside Other Bookmarks, so its tag is not a top tag.
        QVERIFY(!dm.KW(tagId(dm, u"( )"_s)).topTag);

        const TImportCounters &c = dm.importCounters;
        // All 14 bookmarks are new in an empty store.
        QCOMPARE(c.bmCreated, 14);
        QCOMPARE(c.bmMerged, 0);
        QCOMPARE(c.bmIgnored, 0);
        QCOMPARE(c.kwCreated[int(kOriginFolder)], 5); // the sixth folder name met the TAGS tag "news"
        // Eight tags come from TAGS attributes.
        QCOMPARE(c.kwCreated[int(kOriginSource)], 8);
        QCOMPARE(c.kwCreated[int(kOriginAdditional)], 1);
    }

    void sameFileTwiceIsIgnored()
    {
        TDM dm;
        importNetscape(dm, testData(u"netscape/firefox_export.html"_s), u"fromFirefox"_s);
        const int tags = dm.countActiveKWs();
        // The same file goes into the same store again, so every address already exists with the
        // same tags.
        const TImportResult r = importNetscape(dm, testData(u"netscape/firefox_export.html"_s), u"fromFirefox"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        QCOMPARE(dm.importCounters.bmIgnored, 14);
        QCOMPARE(dm.importCounters.bmCreated, 0);
        QCOMPARE(dm.importCounters.bmMerged, 0);
        // The counters restart with each run, so the total read is 14, not 28.
        QCOMPARE(dm.importCounters.totalRead(), 14);
        // No tag of any origin is created the second time.
        QCOMPARE(dm.importCounters.kwCreated[0] + dm.importCounters.kwCreated[1] + dm.importCounters.kwCreated[2], 0);
        QCOMPARE(dm.countActiveKWs(), tags);
        QCOMPARE(dm.countActiveBMs(), 14);
    }

    void chromiumExport()
    {
        TDM dm;
        // No additional tag is passed here, so bookmarks carry only the tags of their folders.
        const TImportResult r = importNetscape(dm, testData(u"netscape/chromium_export.html"_s));
        QCOMPARE(r.status, TImportStatus::Done);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 4);
        const QString kaese = u"https://www.chefkoch.de/rezepte/1234/K\u00E4sesp\u00E4tzle.html"_s;
        QCOMPARE(bms.value(kaese).title, u"K\u00E4sesp\u00E4tzle \u2013 Rezept | Chefkoch"_s);
        QCOMPARE(bms.value(kaese).tags, (QStringList {u"Lesezeichenleiste"_s, u"Rezepte"_s}));
        // ADD_DATE is read as Unix seconds.
        QCOMPARE(bms.value(kaese).created, at(1690000101));
        // Without an additional tag a bookmark at the top level gets no tags: keyset 1.
        const BmView reddit = bms.value(u"https://www.reddit.com/r/cpp/"_s);
        // The title keeps "<3" as text.
        QCOMPARE(reddit.title, u"C++ <3 \u2014 r/cpp"_s);
        QCOMPARE(reddit.keyset, kRootKS);
        QCOMPARE(reddit.tags, QStringList());
        // "Rezepte" met again at the top level: one tag, now a TopTag; the name counts as met again.
        QVERIFY(dm.KW(tagId(dm, u"Rezepte"_s)).topTag);
        QCOMPARE(dm.importCounters.ignoredFolderNames, 1);
        // Two folder tags are created: the toolbar folder and Rezepte. The second Rezepte reuses
        // the first.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginFolder)], 2);
        QCOMPARE(dm.importCounters.bmCreated, 4);
        QCOMPARE(dm.importCounters.bmMerged, 1); // the second Käsespätzle, filed in another folder
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginAdditional)], 0);
    }

    void messyHandWrittenFile()
    {
        TDM dm;
        m_msgs->answer(TMsgAnswer::Ok); // "not a Netscape file, try anyway?"
        m_msgs->answer(TMsgAnswer::Ok); // the entry without an address: go on
        // The answers are used in the order the questions arrive; both are Ok, so the run goes on
        // to the end.
        const TImportResult r = importNetscape(dm, testData(u"netscape/messy.html"_s), u"hand"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        // The file-type question comes first, then the message about the problem entry.
        QCOMPARE(m_msgs->keys(), (QStringList {u"qKeineNSBMdatei"_s, u"msgPrblWithImportItem"_s}));
        QVERIFY(m_msgs->shown[1].text.contains(u"Leer"_s));
        // The entry without an address is skipped and counted.
        QCOMPARE(r.skippedEmptyUrls, 1);
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));

        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 6);
        const BmView brot = bms.value(u"http://www.example.com/brot"_s);
        QCOMPARE(brot.title, u"Brot backen"_s);
        QCOMPARE(brot.tags, (QStringList {u"hand"_s, u"Kochen & Backen"_s}));
        QCOMPARE(brot.created, at(1262304001));
        // "Kochen & Backen" is a top-level folder, hence a top tag.
        QVERIFY(dm.KW(tagId(dm, u"Kochen & Backen"_s)).topTag);

        // Unclosed A followed by DD; BR tags split the description; "&copy=" stays in the address.
        const BmView kuchen = bms.value(u"http://www.example.com/kuchen?sorte=k\u00E4se&x=1&copy=2"_s);
        QCOMPARE(kuchen.title, u"K\u00E4sekuchen \u2013 das Original"_s);
        QCOMPARE(kuchen.comment, u"Omas Rezept\r\nmit Quark & Zitrone"_s);
        QCOMPARE(kuchen.tags, (QStringList {u"hand"_s, u"Kochen & Backen"_s}));

        const BmView single = bms.value(u"http://www.example.com/single"_s);
        // "&notanentity;" and the bare & in "AT&T" are left as written.
        QCOMPARE(single.title, u"Single <quoted> &notanentity; AT&T"_s);
        QCOMPARE(single.created, at(1262304003));

        QCOMPARE(bms.value(u"http://www.example.com/musik"_s).title, u"Fett und kursiv"_s);
        QCOMPARE(bms.value(u"http://www.example.com/musik"_s).tags, (QStringList {u"hand"_s, u"Musik"_s}));
        QCOMPARE(bms.value(u"http://www.example.com/caps"_s).tags, (QStringList {u"hand"_s, u"Musik"_s}));
        // Musik is a top-level folder, so it is a top tag.
        QVERIFY(dm.KW(tagId(dm, u"Musik"_s)).topTag);
        // Extra "</dl>" tags pop nothing below the base: the additional tag stays.
        QCOMPARE(bms.value(u"http://www.example.com/after-extra-close"_s).tags, QStringList {u"hand"_s});
    }

    void declinedFileChangesNothing()
    {
        TDM dm;
        // Cancel answers the "not a Netscape file" question that messy.html raises.
        m_msgs->answer(TMsgAnswer::Cancel);
        int backups = 0;
        TImportRun run(dm);
        run.backupSave = [&] {
            ++backups;
            return true;
        };
        const TImportResult r = importNetscape(dm, testData(u"netscape/messy.html"_s), u"hand"_s, &run);
        QCOMPARE(r.status, TImportStatus::Declined);
        // The question comes before the backup, so declining means no backup is taken.
        QCOMPARE(backups, 0);
        QCOMPARE(dm.countActiveBMs(), 0);
        QCOMPARE(dm.countActiveKWs(), 0); // not even the additional tag
        QVERIFY(!r.imported());
    }

    void windows1252File()
    {
        TDM dm;
        // Called without an additional tag, so the only tag is the folder's.
        importNetscape(dm, testData(u"netscape/netscape4_cp1252.html"_s));
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 1);
        // The address keeps its percent-encoded byte as written.
        const BmView b = bms.value(u"http://www.example.de/b%FCcher"_s);
        // The title holds an en dash and a euro sign, characters that Latin-1 lacks, so the bytes
        // must have been read as Windows-1252.
        QCOMPARE(b.title, u"B\u00FCcher \u2013 \u20AC5 \u00FCberall"_s);
        QCOMPARE(b.tags, QStringList {u"B\u00FCcher"_s});
        QCOMPARE(b.created, at(946684801));
        // LAST_VISIT becomes the visited date, here 86399 seconds after ADD_DATE.
        QCOMPARE(b.visited, at(946771200));
    }

    // ---- the mended faults ----------------------------------------------------------------

    void onlyCharsetDecides_data()
    {
        QTest::addColumn<QByteArray>("metas");
        QTest::addColumn<QString>("title");
        // Each row places its metas before the list. The title comes out right only when a charset
        // declaration or a byte-order mark says UTF-8.
        QTest::newRow("charset then CSP")
            << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                          "charset=UTF-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
                          "content=\"default-src 'self'; script-src 'none'\"></meta>")
            << u"M\u00FCnchen \u00FCber"_s;
        // Attribute order does not matter, and a later meta without a charset does not switch
        // UTF-8 off again.
        QTest::newRow("charset then description") << QByteArray("<META CONTENT=\"text/html; charset=utf-8\" "
                                                                "HTTP-EQUIV=\"Content-Type\"><META NAME=\"x\" "
                                                                "CONTENT=\"text/html\">")
                                                  << u"M\u00FCnchen \u00FCber"_s;
        QTest::newRow("html5 charset") << QByteArray("<meta charset=\"UTF-8\">") << u"M\u00FCnchen \u00FCber"_s;
        // "UTF-8" inside another meta's content does not count. The two bytes C3 BC are then read
        // as the two characters U+00C3 and U+00BC, while &uuml; still gives ü.
        QTest::newRow("no charset") << QByteArray("<META NAME=\"generator\" CONTENT=\"UTF-8 lover\">")
                                    << u"M\u00C3\u00BCnchen \u00FCber"_s;
        // A declared charset other than UTF-8 gives the same two-character reading.
        QTest::newRow("other charset") << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                                     "charset=windows-1252\">")
                                       << u"M\u00C3\u00BCnchen \u00FCber"_s;
        // The UTF-8 byte-order mark alone selects UTF-8.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << u"M\u00FCnchen \u00FCber"_s;
    }
    void onlyCharsetDecides()
    {
        QFETCH(QByteArray, metas);
        QFETCH(QString, title);
        TDM dm;
        QByteArray html;
        // The byte-order mark is placed at the very start of the file; the other metas go after
        // the header.
        if (metas.startsWith("\xEF\xBB\xBF"))
            html = metas + nsHeader(false);
        else
            html = nsHeader(false) + metas + "\n";
        // The title mixes raw UTF-8 bytes with an entity, so only its first word depends on how
        // the bytes are decoded.
        html += "<DL><p>\n<DT><A HREF=\"http://x/\">M\xC3\xBCnchen &uuml;ber</A>\n</DL><p>\n";
        importNetscape(dm, write(html));
        QCOMPARE(bookmarksByUrl(dm).value(u"http://x/"_s).title, title);
    }

    void depthNeverBelowZero()
    {
        // Extra "/DL" before the first folder: the folder is still a TopTag and holds its bookmark.
        TDM dm;
        // Three stray closing DLs come before anything is open, and after B five closes meet only
        // three open lists. Neither surplus may push the depth below zero.
        const QByteArray html = nsHeader()
            + "</DL><p></DL><p></DL>\n<DL><p>\n<DT><H3>First</H3>\n<DL><p>\n"
              "<DT><A HREF=\"http://a/\">A</A>\n<DT><H3>Inner</H3>\n<DL><p>\n"
              "<DT><A HREF=\"http://b/\">B</A>\n</DL><p></DL><p></DL><p></DL><p></DL>\n"
              "<DT><H3>Second</H3><DL><DT><A HREF=\"http://c/\">C</A></DL>\n";
        importNetscape(dm, write(html), u"extra"_s);
        const auto bms = bookmarksByUrl(dm);
        // The tags follow the folder path: the additional tag plus First.
        QCOMPARE(bms.value(u"http://a/"_s).tags, (QStringList {u"extra"_s, u"First"_s}));
        QCOMPARE(bms.value(u"http://b/"_s).tags, (QStringList {u"extra"_s, u"First"_s, u"Inner"_s}));
        QCOMPARE(bms.value(u"http://c/"_s).tags, (QStringList {u"extra"_s, u"Second"_s}));
        // First stays a top tag despite the stray closes before it, while Inner is nested.
        QVERIFY(dm.KW(tagId(dm, u"First"_s)).topTag);
        QVERIFY(!dm.KW(tagId(dm, u"Inner"_s)).topTag);
        // Second comes after the surplus closes and is still at the top level, so it is a top tag.
        QVERIFY(dm.KW(tagId(dm, u"Second"_s)).topTag);
    }

    void deepNestingIsBounded()
    {
        // 200 nested folders, a bookmark in each: folders below 64 add no tag, so a bookmark carries at most 64
        // folder tags and the deep ones share one keyset.
        constexpr int kLevels = 200;
        QByteArray html = nsHeader() + "<DL><p>\n";
        for (int i = 1; i <= kLevels; ++i)
            html += "<DT><H3>F" + QByteArray::number(i) + "</H3>\n<DL><p>\n<DT><A HREF=\"http://d/"
                + QByteArray::number(i) + "\">B</A>\n";
        // 201 closes: one for each of the 200 folders plus one for the outer list.
        for (int i = 0; i <= kLevels; ++i)
            html += "</DL><p>\n";
        html += "<DT><A HREF=\"http://after/\">After</A>\n";
        TDM dm;
        const TImportResult r = importNetscape(dm, write(html), u"extra"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        // 200 - 64 = 136 folders are too deep to add a tag.
        QCOMPARE(r.foldersTooDeep, kLevels - kMaxFolderDepth);
        const auto bms = bookmarksByUrl(dm);
        // 201 is one bookmark per folder plus After.
        QCOMPARE(bms.size(), kLevels + 1);
        QCOMPARE(bms.value(u"http://d/3"_s).tags, sortedCi({u"extra"_s, u"F1"_s, u"F2"_s, u"F3"_s}));
        // 64 folder tags plus the additional tag.
        QCOMPARE(bms.value(u"http://d/64"_s).tags.size(), 65);
        QCOMPARE(bms.value(u"http://d/65"_s).tags, bms.value(u"http://d/64"_s).tags);
        QCOMPARE(bms.value(u"http://d/200"_s).keyset, bms.value(u"http://d/64"_s).keyset);
        // No tag is created for F65 or any deeper folder.
        QCOMPARE(tagId(dm, u"F65"_s), kNoId);
        QCOMPARE(dm.importCounters.kwCreated[int(TImportOrigin::Folder)], kMaxFolderDepth);
        // Leaving the deep folders restores the outer path.
        QCOMPARE(bms.value(u"http://after/"_s).tags, QStringList {u"extra"_s});
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
    }

    void bytesThenEntitiesThenCleanUp()
    {
        TDM dm;
        // The order of steps is under test: bytes are decoded first, entities second, and clean-up
        // runs last.
        const QByteArray html = nsHeader()
            + "<DL><p>\n"
              "<DT><A HREF=\"http://a/\">\xC3\xBC &uuml; &amp;uuml; &#252; &#x1F600; tab&#9;end</A>\n"
              "<DT><H3>Gr\xC3\xBC&szlig;e&#13;&#10;</H3><DL><p>\n"
              "<DT><A HREF=\"http://b/?q=&#228;&amp;r=1\">b</A></DL>\n</DL>\n";
        importNetscape(dm, write(html));
        const auto bms = bookmarksByUrl(dm);
        // "&amp;uuml;" is decoded once, to the text "&uuml;", not twice. "&#x1F600;" gives a
        // character beyond the Basic Multilingual Plane, and the tab from "&#9;" becomes a blank.
        QCOMPARE(bms.value(u"http://a/"_s).title, u"\u00FC \u00FC &uuml; \u00FC \U0001F600 tab end"_s);
        // Entities inside the address are decoded too, and the CR LF from "&#13;&#10;" at the end
        // of the folder name is removed.
        QCOMPARE(bms.value(u"http://b/?q=\u00E4&r=1"_s).tags, QStringList {u"Gr\u00FC\u00DFe"_s});
    }

    void datesUseTheLocalTimeZone()
    {
        // TZ is restored and tzset is called again when the test ends, however it ends.
        const QByteArray oldTz = qgetenv("TZ");
        const auto restore = qScopeGuard([&] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        const QByteArray html = nsHeader()
            + "<DL><p><DT><A HREF=\"http://s/\" ADD_DATE=\"1690000000\" "
              "LAST_VISIT=\"1700000000\">s</A></DL>";
        const QString path = write(html);
        struct Case
        {
            const char *tz;
            QDateTime created, visited;
        };
        // 1690000000 is 2023-07-22 04:26:40 UTC, which is 06:26:40 in Berlin (UTC+2 in summer) and
        // 00:26:40 in New York (UTC-4). 1700000000 is 2023-11-14 22:13:20 UTC, which is 23:13:20
        // and 17:13:20 under winter time.
        const Case cases[] = {
            {"Europe/Berlin", QDateTime(QDate(2023, 7, 22), QTime(6, 26, 40)),
                QDateTime(QDate(2023, 11, 14), QTime(23, 13, 20))},
            {"America/New_York", QDateTime(QDate(2023, 7, 22), QTime(0, 26, 40)),
                QDateTime(QDate(2023, 11, 14), QTime(17, 13, 20))},
            {"UTC", QDateTime(QDate(2023, 7, 22), QTime(4, 26, 40)), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20))},
        };
        for (const Case &c : cases) {
            qputenv("TZ", c.tz);
            tzset();
            // A new store for each zone, each importing the same file.
            TDM dm;
            importNetscape(dm, path);
            const BmView b = bookmarksByUrl(dm).value(u"http://s/"_s);
            QCOMPARE(dateTimeToQt(b.created), c.created);
            QCOMPARE(dateTimeToQt(b.visited), c.visited);
            // Whatever the zone, converting back gives the seconds written in the file.
            QCOMPARE(dateToUnixSeconds(b.created), 1690000000);
            QCOMPARE(dateToUnixSeconds(b.visited), 1700000000);
        }
    }

    // ---- edge cases of the import and the Netscape reader ----------------------------------------

    void existingAddressGetsTheNewTagsAndLeavesTheRecycleBin()
    {
        TDM dm;
        StoreBuilder sb(dm);
        // The recycle bin is itself a tag, and a bookmark whose keyset holds it counts as being in
        // the bin.
        const TId bin = dm.getKWrecBinID();
        const TId old = sb.tag(u"old"_s);
        const TId ks = dm.newKS({old, bin});
        const TId bm = dm.newBM(kNoId, ks, u"Kept title"_s, u"http://known/"_s, u"kept"_s, 0, 0, 0, 0);
        QVERIFY(dm.checkBMinRecBin(bm));
        // The stored address ends in a slash, while the file writes it without one.
        const QByteArray html = nsHeader()
            + "<DL><p><DT><H3>Folder</H3><DL><p>"
              "<DT><A HREF=\"http://known\" LAST_VISIT=\"1700000000\">New title</A>"
              "</DL></DL>";
        importNetscape(dm, write(html));
        // The address without its trailing slash still finds the stored bookmark, so the bookmark
        // counts as merged.
        QCOMPARE(dm.importCounters.bmMerged, 1);
        const BmView v = bookmarksByUrl(dm).value(u"http://known/"_s);
        // The folder tag is added, the old tag stays, and the recycle bin tag is dropped.
        QCOMPARE(v.tags, (QStringList {u"Folder"_s, u"old"_s}));
        QVERIFY(!dm.checkBMinRecBin(bm));
        // The stored title is kept, while the visit date is taken from the file.
        QCOMPARE(v.title, u"Kept title"_s);
        QCOMPARE(v.visited, at(1700000000));
    }

    void namelessFoldersShareOneTag()
    {
        TDM dm;
        // An empty folder name and an all-blank one both become "( )".
        const QByteArray html = nsHeader()
            + "<DL><p><DT><H3></H3><DL><DT><A HREF=\"http://1/\">1</A></DL>"
              "<DT><H3>  </H3><DL><DT><A HREF=\"http://2/\">2</A></DL></DL>";
        importNetscape(dm, write(html));
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.value(u"http://1/"_s).tags, QStringList {u"( )"_s});
        QCOMPARE(bms.value(u"http://2/"_s).tags, QStringList {u"( )"_s});
        // Only that one tag exists, since no additional tag was given.
        QCOMPARE(dm.countActiveKWs(), 1);
    }

    void tagsAttribute()
    {
        TDM dm;
        // TAGS is split at commas, each part is trimmed, empty parts are dropped and &amp; is
        // decoded. Duplicates are found case-insensitively: F is the folder's own tag, and A
        // repeats a.
        const QByteArray html = nsHeader()
            + "<DL><p><DT><H3>F</H3><DL>"
              "<DT><A HREF=\"http://t/1\" TAGS=\" a , b&amp;c ,, F,A \">1</A>"
              "<DT><A HREF=\"http://t/2\" TAGS=\"\">2</A>"
              "<DT><A HREF=\"http://t/3\" TAGS=\" a , b&amp;c ,, F,A \">3</A>"
              "</DL></DL>";
        importNetscape(dm, write(html));
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.value(u"http://t/1"_s).tags, (QStringList {u"a"_s, u"b&c"_s, u"F"_s}));
        // An empty TAGS attribute adds nothing beyond the folder tag.
        QCOMPARE(bms.value(u"http://t/2"_s).tags, QStringList {u"F"_s});
        // The same tag set seen again reuses the existing keyset.
        QCOMPARE(bms.value(u"http://t/3"_s).keyset, bms.value(u"http://t/1"_s).keyset);
        // Two source tags are created, a and b&c; F already existed as a folder tag.
        QCOMPARE(dm.importCounters.kwCreated[int(kOriginSource)], 2);
        // A tag from TAGS is not a top tag, even inside a top-level folder.
        QVERIFY(!dm.KW(tagId(dm, u"a"_s)).topTag);
    }

    void folderWithoutListIsEmpty()
    {
        TDM dm;
        // Empty has no DL of its own, so the bookmark after it still belongs to Outer.
        const QByteArray html = nsHeader()
            + "<DL><p><DT><H3>Outer</H3><DL><p>"
              "<DT><H3>Empty</H3>\n<DT><A HREF=\"http://x/\">x</A>"
              "</DL><p></DL>";
        importNetscape(dm, write(html));
        QCOMPARE(bookmarksByUrl(dm).value(u"http://x/"_s).tags, QStringList {u"Outer"_s});
        QVERIFY(dm.checkKWinKWs(tagId(dm, u"Empty"_s))); // the folder's tag exists even without bookmarks
    }

    void minimumCreationDate()
    {
        TDM dm;
        const QByteArray html = nsHeader()
            + "<DL><DT><A HREF=\"http://old/\" ADD_DATE=\"1000000000\">o</A>"
              "<DT><A HREF=\"http://new/\" ADD_DATE=\"1700000000\">n</A></DL>";
        TImportRun run(dm);
        TImportRequest req;
        req.path = write(html);
        // Bookmarks created before 1500000000 are skipped: 1000000000 falls below the limit, and
        // 1700000000 passes.
        req.minCreated = at(1500000000);
        run.run(req);
        const auto bms = bookmarksByUrl(dm);
        QCOMPARE(bms.size(), 1);
        QVERIFY(bms.contains(u"http://new/"_s));
    }

    void abortKeepsWhatWasImported()
    {
        TDM dm;
        QByteArray html = nsHeader() + "<DL><p>\n<DT><H3>F</H3>\n<DL><p>\n";
        // 1000 bookmarks in one folder, with their TAGS cycling through t0 to t6.
        for (int i = 0; i < 1000; ++i)
            html += "<DT><A HREF=\"http://n/" + QByteArray::number(i) + "\" TAGS=\"t" + QByteArray::number(i % 7)
                + "\">n</A>\n";
        html += "</DL><p>\n</DL>\n";
        TImportRun run(dm);
        QList<TImportProgress> seen;
        run.onProgress = [&](const TImportProgress &p) {
            seen << p;
            run.requestAbort();
        };
        const TImportResult r = importNetscape(dm, write(html), u"x"_s, &run);
        QCOMPARE(r.status, TImportStatus::Aborted);
        QVERIFY(r.imported());
        // The abort requested in the first progress report leaves the 128 bookmarks stored up to
        // then.
        QCOMPARE(dm.countActiveBMs(), 128);
        QCOMPARE(dm.importCounters.bmCreated, 128);
        QVERIFY(seen.size() >= 1);
        // The first report arrives partway through, neither at the start nor at the end.
        QVERIFY(seen.first().done > 0 && seen.first().done < seen.first().total);
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
        // A second run clears the flag and completes.
        run.onProgress = nullptr;
        // A second file name with the same content. The 128 stored bookmarks are found again and
        // ignored, and the rest are added up to 1000.
        const TImportResult r2 = importNetscape(dm, write(html, u"c.html"_s), u"x"_s, &run);
        QCOMPARE(r2.status, TImportStatus::Done);
        QCOMPARE(dm.countActiveBMs(), 1000);
        QCOMPARE(dm.importCounters.bmIgnored, 128);
    }

    void cancelAtAnEmptyAddressAborts()
    {
        TDM dm;
        // Cancel answers the question raised by the entry with an empty address.
        m_msgs->answer(TMsgAnswer::Cancel);
        const QByteArray html = nsHeader()
            + "<DL><DT><A HREF=\"http://1/\">1</A><DT><A HREF=\"\">empty</A>"
              "<DT><A HREF=\"http://2/\">2</A></DL>";
        const TImportResult r = importNetscape(dm, write(html));
        QCOMPARE(r.status, TImportStatus::Aborted);
        // Only the bookmark before that entry is kept; the one after it is not imported.
        QCOMPARE(dm.countActiveBMs(), 1);
        QVERIFY(bookmarksByUrl(dm).contains(u"http://1/"_s));
    }

    void progressReachesTheEnd()
    {
        TDM dm;
        TImportRun run(dm);
        TImportProgress last;
        int calls = 0;
        run.onProgress = [&](const TImportProgress &p) {
            // Progress never goes backwards.
            QVERIFY(p.done >= last.done);
            last = p;
            ++calls;
        };
        importNetscape(dm, testData(u"netscape/firefox_export.html"_s), {}, &run);
        QVERIFY(calls >= 1);
        // The last report marks the whole file as done.
        QCOMPARE(last.done, last.total);
        QVERIFY(last.total > 0);
    }

    void missingFile()
    {
        TDM dm;
        const TImportResult r = importNetscape(dm, m_dir->filePath(u"nope.html"_s), u"tag"_s);
        QCOMPARE(r.status, TImportStatus::SourceNotFound);
        // Only the file-not-found message appears, and no additional tag is created.
        QCOMPARE(m_msgs->keys(), QStringList {u"msgDateiNotFound"_s});
        QCOMPARE(dm.countActiveKWs(), 0);
    }

    void multiLineDescriptions()
    {
        TDM dm;
        // A DD runs until the next DT or the end of the list, and it may span lines with mixed
        // line ends.
        const QByteArray html = nsHeader()
            + "<DL><p>\n<DT><A HREF=\"http://m/\">m</A>\n<DD>List:\r\n- item1\r\n"
              "  - item1.1\n\nParagraph &quot;two&quot;\n\n<DT><A HREF=\"http://n/\">n</A>\n"
              "<DD>   \n</DL>";
        importNetscape(dm, write(html));
        const auto bms = bookmarksByUrl(dm);
        // Lone LFs become CR LF, &quot; is decoded, and trailing blank lines are dropped.
        QCOMPARE(bms.value(u"http://m/"_s).comment, u"List:\r\n- item1\r\n  - item1.1\r\n\r\nParagraph \"two\""_s);
        // A description made only of blanks leaves no comment.
        QCOMPARE(bms.value(u"http://n/"_s).comment, QString());
    }

    void damagedFilesKeepTheStoreConsistent()
    {
        // Truncated files, flipped bytes, stray "<", quotes and end tags: never a crash, always a consistent store.
        std::mt19937 rng(20260314);
        // Characters that matter to HTML parsing, plus NUL, a lone UTF-8 lead byte, a byte that is
        // never valid UTF-8, and a line break.
        const char junk[] = {'<', '>', '"', '\'', '&', '/', '=', ';', '#', '\0', '\xC3', '\xFF', '\n'};
        for (const QString &name : {u"firefox_export.html"_s, u"chromium_export.html"_s, u"messy.html"_s}) {
            const QByteArray original = readWholeFile(testData(u"netscape/"_s + name)).toUtf8();
            for (int i = 0; i < 150; ++i) {
                QByteArray b = original;
                // One to eight edits per variant.
                const int edits = 1 + int(rng() % 8);
                // A truncation can empty the buffer, and taking a position modulo a size of zero
                // is impossible, so editing stops at that point.
                for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                    const qsizetype pos = qsizetype(rng() % quint32(b.size()));
                    switch (rng() % 4) {
                    case 0:
                        b.truncate(pos);
                        break;
                    case 1:
                        b[pos] = junk[rng() % sizeof junk];
                        break;
                    case 2:
                        b.insert(pos, junk[rng() % sizeof junk]);
                        break;
                    default:
                        // Odd variants get stray list closes, and even ones get stray folder
                        // openings.
                        b.insert(pos, i % 2 ? "</DL>" : "<DT><H3>");
                        break;
                    }
                }
                TDM dm;
                // Each variant is written to its own file.
                const TImportResult r = importNetscape(dm, write(b, u"d%1.html"_s.arg(i)), u"x"_s);
                // Either finishing or aborting is accepted; what is checked is that the store is
                // consistent afterwards.
                QVERIFY(r.status == TImportStatus::Done || r.status == TImportStatus::Aborted);
                QString why;
                QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
            }
        }
    }

    // ---- the real files of the shared fixtures folder -------------------------------------

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        // bookmarks is the total read count, queries is the number of skipped place: entries, and
        // questions lists the message keys expected, in order.
        QTest::addColumn<int>("bookmarks");
        QTest::addColumn<int>("queries");
        QTest::addColumn<QStringList>("questions");
        QTest::newRow("chrome ptbr") << u"ns_chrome_ptbr_toolbar.html"_s << 2 << 0 << QStringList();
        QTest::newRow("chromium nested") << u"ns_kafene_chromium_nested.htm"_s << 18 << 0 << QStringList();
        QTest::newRow("delicious") << u"ns_kafene_delicious.htm"_s << 5 << 0 << QStringList();
        QTest::newRow("firefox flat") << u"ns_kafene_firefox_flat.htm"_s << 21 << 3 << QStringList();
        QTest::newRow("ie11 nested") << u"ns_kafene_ie11_nested.htm"_s << 27 << 0 << QStringList();
        QTest::newRow("multiline") << u"ns_kafene_multiline.htm"_s << 3 << 0 << QStringList();
        QTest::newRow("netscape nested") << u"ns_kafene_netscape_nested.htm"_s << 8 << 0 << QStringList();
        QTest::newRow("shaarli export") << u"ns_kafene_shaarli_export.htm"_s << 6 << 0 << QStringList();
        QTest::newRow("linkding units") << u"ns_linkding_date_units.html"_s << 3 << 0 << QStringList();
        QTest::newRow("mozilla corrupt") << u"ns_mozilla_corrupt.html"_s << 10 << 0 << QStringList();
        QTest::newRow("mozilla preplaces") << u"ns_mozilla_preplaces.html"_s << 8 << 0 << QStringList();
        QTest::newRow("mozilla singleframe") << u"ns_mozilla_singleframe.html"_s << 1 << 0 << QStringList();
        QTest::newRow("mr ie 2006") << u"ns_mr_ie_2006.htm"_s << 14 << 0 << QStringList();
        QTest::newRow("mr mozilla 2006") << u"ns_mr_mozilla_2006.html"_s << 19 << 0 << QStringList();
        QTest::newRow("mr safari 2006") << u"ns_mr_safari_2006.html"_s << 19 << 0 << QStringList();
        QTest::newRow("shaarli lowercase doctype") << u"ns_shaarli_lowercase_doctype.htm"_s << 2 << 0 << QStringList();
        // A file without a doctype raises the "not a Netscape file" question.
        QTest::newRow("shaarli no doctype")
            << u"ns_shaarli_no_doctype.htm"_s << 2 << 0 << QStringList {u"qKeineNSBMdatei"_s};
        QTest::newRow("shaarli same date") << u"ns_shaarli_same_date.htm"_s << 3 << 0 << QStringList();
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, bookmarks);
        QFETCH(int, queries);
        QFETCH(QStringList, questions);
        const QString path = QStringLiteral(ZBT_FIXTURES_DIR "/netscape/") + file;
        // Without the fixtures folder the row is skipped instead of failing.
        if (!QFileInfo::exists(path))
            QSKIP("the shared fixtures folder is not there");
        TDM dm;
        const TImportResult r = importNetscape(dm, path, u"imp"_s);
        QCOMPARE(r.status, TImportStatus::Done);
        QCOMPARE(m_msgs->keys(), questions);
        // totalRead counts created, merged and ignored bookmarks together.
        QCOMPARE(dm.importCounters.totalRead(), bookmarks);
        QCOMPARE(r.skippedQueries, queries);
        QString why;
        QVERIFY2(storeConsistent(dm, &why), qPrintable(why));
        // Matches C0 control characters and DEL.
        static const QRegularExpression control(u"[\\x00-\\x1F\\x7F]"_s);
        // Ids run from 1 to the highest active id, and the membership check skips the gaps.
        for (TId id = 1; id <= dm.getHighestAktivBMid(); ++id) {
            if (!dm.checkBMinBMs(id))
                continue;
            const TBMarrayData &b = dm.BM(id);
            QVERIFY(!b.url.trimmed().isEmpty());
            QVERIFY(!b.title.trimmed().isEmpty());
            QVERIFY2(!b.title.contains(control), qPrintable(b.title));
            QVERIFY2(!b.url.contains(control), qPrintable(b.url));
            // Every imported bookmark carries the additional tag imp.
            QVERIFY(dm.getKWsOfKSconst(b.keysetID).contains(tagId(dm, u"imp"_s)));
        }
        // Tag titles must be free of control characters as well.
        for (TId id = 1; id <= dm.getHighestAktivKWid(); ++id)
            if (dm.checkKWinKWs(id))
                QVERIFY2(!dm.KW(id).title.contains(control), qPrintable(dm.KW(id).title));
    }

    void realFileDetails()
    {
        const QString dir = QStringLiteral(ZBT_FIXTURES_DIR "/netscape/");
        if (!QFileInfo::exists(dir))
            QSKIP("the shared fixtures folder is not there");
        {
            // Firefox 2 era: folder descriptions are skipped; item descriptions kept; livemark HREF used.
            TDM dm;
            importNetscape(dm, dir + u"ns_mozilla_preplaces.html"_s);
            const auto bms = bookmarksByUrl(dm);
            QCOMPARE(bms.value(u"http://test/post"_s).comment, u"item description"_s);
            QCOMPARE(bms.value(u"http://test/post"_s).tags, QStringList {u"test"_s});
            QCOMPARE(bms.value(u"http://test/post"_s).created, at(1177375336));
            QCOMPARE(bms.value(u"http://en-US.fxfeeds.mozilla.com/en-US/firefox/livebookmarks/"_s).comment,
                u"Livemark test comment"_s);
            QCOMPARE(bms.value(u"http://en-US.www.mozilla.com/en-US/firefox/central/"_s).comment, QString());
            // No additional tag is passed, so only the folder tag remains.
            QCOMPARE(bms.value(u"http://example.tld"_s).tags, QStringList {u"Unsorted Bookmarks"_s});
        }
        {
            // Real Firefox export: TAGS, ICON data, place: skipped, `&#39;`, double-escaped `&amp;#8230;`.
            TDM dm;
            importNetscape(dm, dir + u"ns_kafene_firefox_flat.htm"_s);
            const auto bms = bookmarksByUrl(dm);
            QCOMPARE(bms.size(), 21);
            const BmView k = bms.value(u"https://github.com/kafene/netscape-bookmark-parser"_s);
            QCOMPARE(k.tags, sortedCi({u"github"_s, u"php"_s, u"netscape"_s, u"parser"_s}));
            QCOMPARE(k.comment,
                u"netscape-bookmark-parser - a php script (function) to parse netscape format bookmark files"_s);
            QVERIFY(bms.value(u"http://whistlestudios.com/2016/03/how-to-run-a-meetup-without-giving-up-your-life/"_s)
                        .comment.startsWith(u"If running a Meetup feels like a full-time job, you're probably"_s));
            // A double-escaped "&amp;#8230;" is decoded once, which leaves the text "&#8230;".
            QVERIFY(
                bms.value(
                       u"http://nautil.us/blog/the-most-important-object-in-computer-graphics-history-is-this-teapot"_s)
                    .comment.endsWith(u"you figure out&#8230;"_s));
            QCOMPARE(bms.value(u"https://www.mozilla.org/en-US/firefox/central/"_s).tags,
                QStringList {u"Personal toolbar"_s});
            QCOMPARE(bms.value(u"https://www.mozilla.org/en-US/firefox/central/"_s).comment, QString());
        }
        {
            // linkding writes seconds, milliseconds and microseconds.
            TDM dm;
            importNetscape(dm, dir + u"ns_linkding_date_units.html"_s);
            const auto bms = bookmarksByUrl(dm);
            // Each of the three addresses uses a different time unit for the same instant.
            for (int i = 1; i <= 3; ++i)
                QCOMPARE(bms.value(u"https://example.com/%1"_s.arg(i)).created, at(1616337559));
        }
        {
            // Japanese in UTF-8, entities in descriptions.
            TDM dm;
            importNetscape(dm, dir + u"ns_mr_mozilla_2006.html"_s);
            const auto bms = bookmarksByUrl(dm);
            QCOMPARE(bms.value(u"http://www.google.com/search?q=%s"_s).comment,
                u"Type \"google <search terms>\" in the location bar to perform a Google search"_s);
            const BmView wp
                = bms.value(u"http://ja.wikipedia.org/wiki/%E3%83%A1%E3%82%A4%E3%83%B3%E3%83%9A%E3%83%BC%E3%82%B8"_s);
            QCOMPARE(wp.title, u"\u30E1\u30A4\u30F3\u30DA\u30FC\u30B8 - Wikipedia"_s);
            QCOMPARE(wp.tags, QStringList {u"4-\u65E5\u672C\u8A9E"_s});
            QCOMPARE(bms.value(u"http://www.google.com/search?q=%s&sourceid=opera&num=%i&ie=utf-8&oe=utf-8"_s).tags,
                (QStringList {u"2-Quick Searches"_s, u"2.1-misc"_s}));
        }
        {
            // Shaarli: relative address kept, CR LF inside a description, leading blank of a title trimmed.
            TDM dm;
            importNetscape(dm, dir + u"ns_kafene_shaarli_export.htm"_s);
            const auto bms = bookmarksByUrl(dm);
            QVERIFY(
                bms.value(u"?lY47tw"_s)
                    .comment.startsWith(
                        u"\"Is there anything more fabulous than something created through the wonder and miracle of "
                        "caramelization?\"\r\n\r\n- http://www.davidlebovitz.com/"_s));
            QCOMPARE(bms.value(u"https://github.com/shaarli/Shaarli/wiki"_s).title,
                u"Shaarli: the personal, minimalist, super-fast, no-database delicious clone"_s);
            QVERIFY(bms.contains(
                u"http://storml.deviantart.com/art/Mine-Turtle-Instructions-302477240?q=in%3Ascraps%20sort%3Atime%20gallery%3Astorml&qo=1"_s));
        }
        {
            // IE11: no charset, FOLDED, an empty folder; Chromium: é in UTF-8.
            TDM dm;
            importNetscape(dm, dir + u"ns_kafene_ie11_nested.htm"_s);
            QVERIFY(dm.checkKWinKWs(tagId(dm, u"Links"_s)));
            QCOMPARE(bookmarksByUrl(dm).value(u"http://phpsadness.com/"_s).tags, (QStringList {u"Dev"_s, u"PHP"_s}));
            TDM dm2;
            importNetscape(dm2, dir + u"ns_kafene_chromium_nested.htm"_s);
            QCOMPARE(bookmarksByUrl(dm2).value(u"https://framasoft.org/"_s).title,
                u"Framasoft ~ Page portail du r\u00E9seau"_s);
            // Seven tags in that file come from folder names.
            QCOMPARE(dm2.importCounters.kwCreated[int(kOriginFolder)], 7);
        }
        {
            // Parallel set A: Mozilla and Safari hold the same addresses.
            TDM moz, saf;
            importNetscape(moz, dir + u"ns_mr_mozilla_2006.html"_s);
            importNetscape(saf, dir + u"ns_mr_safari_2006.html"_s);
            auto a = bookmarksByUrl(moz).keys();
            auto b = bookmarksByUrl(saf).keys();
            // The address lists are sorted before comparing, so only the set of addresses matters.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            QCOMPARE(a, b);
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_netscapeimport)
#include "tst_netscapeimport.moc"
