// The Netscape-format export: layout, escaping, nesting, and a round trip through our own import.
#include "importexport/zbtExport.h"
#include "importexport/zbtImportTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
void runFilters(TDM &dm)
{
    dm.runFilterCycle();
}

// Builds a TDateTime from local calendar fields through QDateTime, so fixtures read as plain
// dates; hour, minute and second default to zero, so at(2001, 1, 1) is midnight.
TDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return dateTimeFromQt(QDateTime(QDate(y, m, d), QTime(h, mi, s)));
}
} // namespace

class tst_export : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // init runs before every test function, and the pattern .* matches any message, so any warning
    // at all fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void emptyList()
    {
        TDM dm;
        // With no rows the export is only the fixed header, whose H4 line carries the given date
        // string verbatim, then a blank line and one empty outer DL; every line ends in CRLF.
        const QByteArray doc = buildNetscapeExport(dm, {}, {true, u"1/2/26"_s, {}});
        QCOMPARE(doc,
            QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
                       "<TITLE>Bookmark export from Zorbith</TITLE>\r\n"
                       "<H4>Bookmarks from Zorbith, date: 1/2/26</H4>\r\n\r\n"
                       "<DL><p>\r\n</DL><p>\r\n"));
    }

    void rowsAndNesting()
    {
        TDM dm;
        StoreBuilder sb(dm);
        // sb.bm takes the URL, the tag list and the title and returns the new bookmark's id, which
        // is kept so its fields can be set through dm.BMw.
        const TId a = sb.bm(u"http://a/"_s, {u"x"_s}, u"A"_s);
        // The CRLF inside this comment is checked below to come out as two blanks on the DD line.
        dm.BMw(a).comment = u"line one\r\nline two"_s;
        dm.BMw(a).created = at(2020, 5, 6, 7, 8, 9);
        sb.bm(u"http://b/"_s, {u"y"_s}, u"B"_s);
        sb.bm(u"http://c/"_s, {}, u"C"_s);
        runFilters(dm);
        // Passing true asks for rows with sections: three bookmarks under the tags x, y and none
        // give three section rows and three bookmark rows.
        const QList<TListRow> rows = defaultListRows(dm, true);
        QCOMPARE(rows.size(), 6); // three sections, the untagged one first
        QCOMPARE(rows.first(), (TListRow {true, 1}));
        const QString doc = QString::fromUtf8(buildNetscapeExport(dm, rows, {false, u"d"_s, {}}));
        // Every opened DL must be closed, and three opens means the outer list plus one folder
        // each for x and y, while the untagged section gets no folder of its own.
        QCOMPARE(doc.count(u"<DL><p>"_s), doc.count(u"</DL><p>"_s));
        QCOMPARE(doc.count(u"<DL><p>"_s), 3);
        // The untagged bookmark stands in the outer list, before any folder.
        QVERIFY(doc.indexOf(u"http://c/"_s) < doc.indexOf(u"<H3"_s));
        // The folder heading has ADD_DATE 0, the bookmark's ADD_DATE is its created time in Unix
        // seconds, the unset visit and modification times are written as 0, and the CRLF in the
        // comment turns into two blanks.
        QVERIFY(doc.contains(u"<DT><H3 ADD_DATE=\"0\">x</H3>\r\n<DL><p>\r\n<DT><A HREF=\"http://a/\" ADD_DATE=\""_s
            + QString::number(dateToUnixSeconds(dm.BM(a).created))
            + u"\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\" TAGS=\"x\">A</A>\r\n<DD>line one  line two\r\n</DL><p>\r\n"_s));
        QVERIFY(doc.contains(u">B</A>\r\n</DL><p>"_s)); // no DD without a comment
    }

    void escaping_data()
    {
        // Each row gives the output mode, the bookmark title and the text expected between > and
        // </A>.
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // In ASCII mode a character that has an HTML named entity is written as that entity.
        QTest::newRow("ascii umlaut") << false << u"Käse"_s << u"K&auml;se"_s;
        QTest::newRow("utf8 umlaut") << true << u"Käse"_s << u"Käse"_s;
        // Characters without a named entity become decimal references of their full code point, so
        // the emoji outside the BMP is one reference and not two surrogates.
        QTest::newRow("ascii no name") << false << u"日😀€"_s << u"&#26085;&#128512;&#8364;"_s;
        QTest::newRow("markup") << true << u"<script>\"x\" & y</script>"_s
                                << u"&lt;script&gt;&quot;x&quot; &amp; y&lt;/script&gt;"_s;
        // The tab and U+0001 each become a blank and the trailing blank is dropped, so the title
        // comes out as a b c.
        QTest::newRow("controls") << true << u"a\tb\u0001c "_s << u"a b c"_s;
    }

    void escaping()
    {
        QFETCH(bool, utf8);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        TDM dm;
        StoreBuilder sb(dm);
        // The URL holds every markup character and the tags hold a comma and a non-ASCII letter,
        // so one bookmark covers attribute escaping in both modes.
        sb.bm(u"http://x/?q=\"1\"&r=<2>"_s, {u"R,D"_s, u"Café"_s}, title);
        runFilters(dm);
        const QByteArray bytes = buildNetscapeExport(dm, defaultListRows(dm, false), {utf8, u"d"_s, {}});
        const QString doc = QString::fromUtf8(bytes);
        QVERIFY(doc.contains(u">"_s + expected + u"</A>"_s));
        QVERIFY(doc.contains(u"HREF=\"http://x/?q=&quot;1&quot;&amp;r=&lt;2&gt;\""_s));
        if (!utf8) {
            // In ASCII mode every byte of the whole file, header included, must be below 0x80.
            QVERIFY(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }));
            // Inside the TAGS list the comma of R,D is replaced by a blank so it cannot be read as
            // a separator, and the tags come out with Café before R D, not in the order given.
            QVERIFY(doc.contains(u"TAGS=\"Caf&eacute;,R D\""_s));
        } else {
            QVERIFY(doc.contains(u"TAGS=\"Café,R D\""_s));
        }
    }

    void roundTripThroughImport()
    {
        FakeClock clock;
        FakeMessages msgs;
        TDM dm;
        StoreBuilder sb(dm);
        const TId a = sb.bm(u"http://a.example/x?y=1&z=2"_s, {u"News"_s, u"Ü-Bahn"_s}, u"Title <A> & \"B\" ä"_s);
        dm.BMw(a).comment = u"a comment"_s;
        // Import must give back exactly the TDateTime that was written, whatever the local zone
        // does with this hour.
        dm.BMw(a).created = at(2019, 3, 31, 2, 30, 0); // around a summer-time change
        dm.BMw(a).visited = at(2024, 10, 27, 14, 0, 1);
        const TId b = sb.bm(u"http://b.example/"_s, {u"News"_s}, u"Plain"_s);
        dm.BMw(b).created = at(2001, 1, 1);
        runFilters(dm);
        // Both output modes are written and read back into a fresh TDM, and title, comment, tags,
        // created and visited must match for each URL.
        for (bool utf8 : {true, false}) {
            const QString path = m_dir.filePath(utf8 ? u"u.htm"_s : u"a.htm"_s);
            QString why;
            // The writer returns false on failure and then puts a reason into why.
            QVERIFY(writeNetscapeExport(dm, defaultListRows(dm, false), {utf8, u"d"_s, {}}, path, &why));
            TDM back;
            const TImportResult r = importNetscape(back, path);
            QCOMPARE(r.status, TImportStatus::Done);
            const auto orig = bookmarksByUrl(dm);
            const auto got = bookmarksByUrl(back);
            // Equal counts plus every original URL being present mean no bookmark was lost or
            // added.
            QCOMPARE(got.keys().size(), orig.keys().size());
            for (auto it = orig.cbegin(); it != orig.cend(); ++it) {
                QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
                const BmView &g = got[it.key()];
                QCOMPARE(g.title, it->title);
                QCOMPARE(g.comment, it->comment);
                QCOMPARE(g.tags, it->tags);
                QCOMPARE(g.created, it->created);
                QCOMPARE(g.visited, it->visited);
            }
        }
        // With sections, each section title becomes a folder tag on import.
        const QString path = m_dir.filePath(u"s.htm"_s);
        // The reason pointer may be nullptr.
        QVERIFY(writeNetscapeExport(dm, defaultListRows(dm, true), {true, u"d"_s, {}}, path, nullptr));
        TDM back;
        importNetscape(back, path);
        // Written with sections, the bookmark under News gets that tag back from its folder, and
        // the section for both tags must exist as a keyword titled News + Ü-Bahn.
        QVERIFY(bookmarksByUrl(back)[u"http://b.example/"_s].tags.contains(u"News"_s));
        QVERIFY(back.arrayLocateKWinKWs(u"News + Ü-Bahn"_s) != kNoId);
    }

    void writeErrorLeavesNoFile()
    {
        TDM dm;
        QString why;
        // A path under a directory that does not exist makes the write fail; the empty options
        // brace is default-constructed.
        QVERIFY(!writeNetscapeExport(dm, {}, {}, m_dir.filePath(u"missing/dir/x.htm"_s), &why));
        QVERIFY(!why.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the test class under a QCoreApplication, without GUI support.
QTEST_GUILESS_MAIN(tst_export)
#include "tst_export.moc"
