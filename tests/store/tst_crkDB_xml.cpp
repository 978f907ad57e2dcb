// The data file: what is written, what is read back, and what bad input gives.
#include "zbtTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a data file with plain LF line ends from three raw pieces. The header already holds the
// title "Zorbith data file", so the caller's header bytes follow it. Tags and bookmarks fill their
// sections unchanged, so malformed or odd content reaches the reader exactly as given.
QByteArray wrap(const QByteArray &header, const QByteArray &tags, const QByteArray &bookmarks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zorbithBookmarks>\n<header><title>Zorbith data file</title>"
        + header + "</header>\n<tags>" + tags + "</tags>\n<bookmarks>" + bookmarks
        + "</bookmarks>\n</zorbithBookmarks>\n";
}

// Resolves the bookmark's keyset and maps each tag id to its title, in the order getKWsOfKS
// returns them. Callers compare against fixed lists, so that order is part of what they check.
QStringList tagTitlesOf(TDM &dm, TId bm)
{
    QStringList out;
    for (TId t : dm.getKWsOfKS(dm.BM(bm).keysetID))
        out << dm.KW(t).title;
    return out;
}
} // namespace

class tst_crkDB_xml : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every file lives in the one temporary directory owned by this object. Names reused across
    // test functions, such as t.xzbt, simply overwrite the earlier file.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Always writes to in.xzbt, so each call replaces the previous input. The defaults make it a
    // replace-mode load with no extra tag added to the loaded bookmarks.
    TXmlLoadResult loadBytes(TDM &dm, const QByteArray &bytes, bool replace = true, TId extra = kNoId)
    {
        const QString p = path(u"in.xzbt"_s);
        // QVERIFY expands to a bare return on failure, which cannot compile inside a function
        // returning TXmlLoadResult. The lambda gives it a void scope. A failed write still marks
        // the test failed, and the load below then runs on whatever file exists.
        [&] { QVERIFY(writeWholeFile(p, bytes)); }();
        return dm.xmlLoadData(replace, p, extra);
    }

private Q_SLOTS:
    // Runs before every test function, so any warning printed while loading or saving fails that
    // test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // Checks that inactive entries are left out on save and the survivors get dense ids on load.
    // Tags a, gone, b, c are created in that order. With gone switched off, a, b, c come back as
    // 1, 2, 3, and bookmark 3 moves to id 2. Filter sets are rewritten to the new ids.
    void cycleRenumbersDensely()
    {
        FakeClock clock;
        FakeMessages msgs;
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"gone"_s, u"b"_s, u"c"_s});
        sb.bm(u"http://1/"_s, {u"a"_s, u"c"_s});
        sb.bm(u"http://2/"_s, {u"b"_s});
        sb.bm(u"http://3/"_s, {u"c"_s});
        // Deactivates "gone", the second id in t; it must not appear in the saved file.
        dm.setKWactive(t[1], false);
        dm.setBMactive(2, false);
        TtagZset f;
        // Two rows: AND on b and NOT on a. After renumbering, b's id is expected to be 2 and a's
        // to be 1.
        f.rows = {{TFilterGroup::And, false, {t[2]}, false}, {TFilterGroup::Not, false, {t[0]}, false}};
        dm.normalizeTZS(f);
        dm.setAktFilterSet(f, true);
        TtagZset saved;
        saved.name = u"mine"_s;
        saved.rows = {{TFilterGroup::Or, false, {t[0], t[3]}, false}};
        dm.normalizeTZS(saved);
        dm.savedFilterSets << saved;
        TtagZset assign;
        assign.kind = TZSKind::Assign;
        assign.name = u"as"_s;
        assign.rows = {{TFilterGroup::And, false, {t[3]}, false}};
        dm.savedAssignSets << assign;
        // A copy marked Deleted. Only one saved filter set comes back, so sets of this kind are
        // not restored.
        TtagZset deleted = saved;
        deleted.kind = TZSKind::Deleted;
        deleted.name = u"old"_s;
        dm.savedFilterSets << deleted;

        // The first argument false selects the full format with a tags section; tagsAsText uses
        // true.
        QVERIFY(dm.xmlSaveData(false, path(u"a.xzbt"_s)).ok);
        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"a.xzbt"_s), kNoId).ok());
        QCOMPARE(back.countActiveKWs(), 3);
        QCOMPARE(back.getHighestAktivKWid(), 3);
        QCOMPARE(back.KW(2).title, u"b"_s);
        QCOMPARE(back.countActiveBMs(), 2);
        QCOMPARE(back.BM(2).url, u"http://3/"_s);
        QCOMPARE(tagTitlesOf(back, 1), (QStringList {u"a"_s, u"c"_s}));
        // The active filter is read back under this fixed name, whatever it was called before
        // saving.
        QCOMPARE(back.currentFilterSet.name, u"activeFilterset"_s);
        QCOMPARE(back.currentFilterSet.rows.size(), 2);
        QCOMPARE(back.currentFilterSet.rows[0].tags, TIdList {2});
        QCOMPARE(back.currentFilterSet.rows[1].group, TFilterGroup::Not);
        QCOMPARE(back.currentFilterSet.rows[1].tags, TIdList {1});
        QCOMPARE(back.savedFilterSets.size(), 1);
        QCOMPARE(back.savedFilterSets[0].name, u"mine"_s);
        QCOMPARE(back.savedFilterSets[0].rows[0].group, TFilterGroup::Or);
        QCOMPARE(back.savedFilterSets[0].rows[0].tags, (TIdList {1, 3}));
        QCOMPARE(back.savedAssignSets.size(), 1);
        QCOMPARE(back.savedAssignSets[0].kind, TZSKind::Assign);
        QCOMPARE(back.backFwdHistory[0].filterSet.rows.size(), 2); // the loaded filter starts the history
        QVERIFY(!back.backEnabled);
        QVERIFY(msgs.shown.isEmpty());
    }

    // The fixed clock makes the <saved> stamp predictable, including milliseconds and the trailing
    // Z.
    void documentLayout()
    {
        FakeClock clock(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 8)));
        TDM dm;
        StoreBuilder sb(dm);
        // The address holds & and " so the href attribute must escape both, as checked below.
        const TId bm = sb.bm(u"http://x/?a=1&b=\"2\""_s, {u"t"_s});
        dm.BMw(bm).title.clear();
        // A midnight time is expected to be written as a date alone, while the visited time below
        // keeps its full time part.
        dm.BMw(bm).created = dateTimeFromQt(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
        dm.BMw(bm).visited = dateTimeFromQt(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6)));
        dm.BMw(bm).visits = 3;
        // A comment of spaces only counts as blank and is left out of the file.
        dm.BMw(bm).comment = u"  "_s;
        dm.KWw(1).topTag = true;
        QVERIFY(dm.xmlSaveData(false, path(u"l.xzbt"_s)).ok);
        const QString text = readWholeFile(path(u"l.xzbt"_s));
        // The saved layout uses CR LF line ends and two-space indentation per level.
        QVERIFY(text.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<zorbithBookmarks>\r\n  <warning>"_s));
        QVERIFY(text.contains(u"    <formatVersion>2</formatVersion>\r\n"_s));
        QVERIFY(text.contains(u"<saved>2024-02-29T13:05:07.008Z</saved>"_s));
        QVERIFY(text.contains(u"<tag id=\"1\">\r\n      <title>t</title>\r\n      <top>True</top>\r\n    </tag>"_s));
        QVERIFY(text.contains(u"<bookmark href=\"http://x/?a=1&amp;b=&quot;2&quot;\">"_s));
        QVERIFY(text.contains(u"<title></title>"_s));
        QVERIFY(!text.contains(u"<comment>"_s)); // blank comments are not written
        QVERIFY(text.contains(u"<created>2020-01-02</created>"_s));
        QVERIFY(text.contains(u"<visited>2020-01-02T03:04:05.006Z</visited>"_s));
        QVERIFY(text.contains(u"<visits>3</visits>\r\n      <tag>1</tag>\r\n"_s));
        QVERIFY(!text.contains(u"<imported>"_s));
        // Lines end in CR LF; the line breaks inside the warning text are its own.
        QCOMPARE(text.count(u"\n"_s), text.count(u"\r\n"_s) + text.count(u"&#13;\n"_s));

        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"l.xzbt"_s), kNoId).ok());
        QCOMPARE(back.BM(1).title, QString());
        QCOMPARE(back.BM(1).created, dm.BM(bm).created);
        QCOMPARE(back.BM(1).visited, dm.BM(bm).visited);
        QCOMPARE(back.BM(1).visits, 3);
        QVERIFY(back.KW(1).topTag);
    }

    // Each row is a string that must come back unchanged: markup and entity characters, every kind
    // of line end, characters outside the BMP, padding spaces, and text that looks like an entity
    // reference.
    void textsSurviveByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << u"<b>R&D</b> \"quoted\" 'single' ]]> &amp;"_s;
        QTest::newRow("line ends") << u"a\r\nb\nc\rd\te  "_s;
        QTest::newRow("non-BMP") << u"😀 𝄞 Ünïcödé 中文"_s;
        QTest::newRow("leading spaces") << u"   x   "_s;
        QTest::newRow("entity-like") << u"&#13; &lt; %20"_s;
    }

    // The title and comment each get the row text, and the address gets it behind a prefix. All
    // three must read back exactly. Tag titles are trimmed, so only the trimmed form is compared.
    void textsSurviveByteForByte()
    {
        QFETCH(QString, text);
        FakeMessages msgs;
        TDM dm;
        const TId tag = dm.newKW(u"tag "_s + text, false, false, 0, 0, 0, {});
        const TId ks = dm.newKS({tag});
        dm.newBM(kNoId, ks, text, u"http://u/"_s + text, text, 0, 0, 0, 0);
        QVERIFY(dm.xmlSaveData(false, path(u"t.xzbt"_s)).ok);
        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"t.xzbt"_s), kNoId).ok());
        QCOMPARE(back.BM(1).title, text);
        QCOMPARE(back.BM(1).url, u"http://u/"_s + text);
        // Blank comments are not written, so a whitespace-only row would read back with no
        // comment.
        if (!text.trimmed().isEmpty())
            QCOMPARE(back.BM(1).comment, text);
        QCOMPARE(back.KW(1).title, QString(u"tag "_s + text).trimmed());
        QVERIFY(msgs.shown.isEmpty());
    }

    void charactersXmlCannotHoldAreDropped()
    {
        TDM dm;
        const QString bad
            = u"a"_s + QChar(0x01) + u"b"_s + QChar(0x1F) + QChar(0xFFFF) + u"c"_s + QChar(0xD800) + u"d"_s;
        dm.newBM(kNoId, dm.newKS({}), bad, u"http://x/"_s + bad, {}, 0, 0, 0, 0);
        QVERIFY(dm.xmlSaveData(false, path(u"c.xzbt"_s)).ok);
        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"c.xzbt"_s), kNoId).ok());
        QCOMPARE(back.BM(1).title, u"abc\uFFFDd"_s);
        QCOMPARE(back.BM(1).url, u"http://x/abc\uFFFDd"_s);
    }

    // Reader and writer apply one character rule: whatever the reader takes, the writer writes and the reader
    // takes again, so a load, save and load gives the same store.
    void loadSaveLoadGivesTheSameStore_data()
    {
        QTest::addColumn<QByteArray>("tags");
        QTest::addColumn<QByteArray>("bookmarks");
        QTest::addColumn<QString>("url"); // of the first bookmark after the first load
        QTest::addColumn<QString>("tag"); // title of the first tag after the first load
        // A control character given as a reference makes the address empty. The bookmark is still
        // kept.
        QTest::newRow("control character address")
            << QByteArray("<tag id=\"1\"><title>t</title></tag>")
            << QByteArray("<bookmark href=\"&#1;\"><title>x</title><tag>1</tag></bookmark>") << QString() << u"t"_s;
        // The literals are split after \x02 because otherwise the hex escape would also swallow
        // the following 'b' as a hex digit. Raw control bytes are stripped: "a\x02b" becomes "ab"
        // and "h\x1f" becomes "h".
        QTest::newRow("raw control bytes") << QByteArray("<tag id=\"1\"><title>a\x02"
                                                         "b</title></tag>")
                                           << QByteArray("<bookmark href=\"h\x1f\"><title>\x01</title><comment>c\x7f"
                                                         "\x0b</comment><tag>1</tag></bookmark>")
                                           << u"h"_s << u"ab"_s;
        // A non-character leaves tag 1 with an empty title, so it gets the "(invalid tag)" name.
        // Tag 2 starts with a raw U+FFFF.
        QTest::newRow("non-character tag")
            << QByteArray("<tag id=\"1\"><title>&#xFFFE;</title></tag><tag id=\"2\"><title>\xEF\xBF\xBFz</title></tag>")
            << QByteArray("<bookmark href=\"h\"><tag>1</tag><tag>2</tag></bookmark>") << u"h"_s << u"(invalid tag)"_s;
        // Text stops at a NUL reference: "a&#0;b" reads as "a" and "u&#0;v" as "u".
        QTest::newRow("NUL reference") << QByteArray("<tag id=\"1\"><title>a&#0;b</title></tag>")
                                       << QByteArray("<bookmark href=\"u&#0;v\"><tag>1</tag></bookmark>") << u"u"_s
                                       << u"a"_s;
        QTest::newRow("surrogate reference")
            << QByteArray("<tag id=\"1\"><title>s&#xD800;</title></tag>")
            << QByteArray("<bookmark href=\"&#xDFFF;h\"><title>&#x1F600;</title><tag>1</tag></bookmark>")
            << u"\uFFFD\uFFFD\uFFFDh"_s << u"s\uFFFD\uFFFD\uFFFD"_s; // each byte of the UTF-8 surrogate replaced
    }

    // Loads once and checks the first bookmark and tag. It then saves and reloads, and requires
    // both stores to describe alike. The UCS-4 comparison reports a mismatch as code points rather
    // than as UTF-16 units.
    void loadSaveLoadGivesTheSameStore()
    {
        QFETCH(QByteArray, tags);
        QFETCH(QByteArray, bookmarks);
        QFETCH(QString, url);
        QFETCH(QString, tag);
        FakeMessages msgs;
        // Lists only live tag slots, then live bookmarks with their address, title, comment and
        // tag titles. Two stores that differ only in dead slots therefore describe alike.
        auto describe = [](TDM &dm) {
            QStringList out;
            for (TId t = 1; t <= dm.countKWslots(); ++t) {
                if (dm.checkKWinKWs(t))
                    out << u"tag "_s + dm.KW(t).title;
            }
            for (TId b = 1; b <= dm.getHighestAktivBMid(); ++b) {
                if (dm.checkBMinBMs(b))
                    out << u"bm "_s + dm.BM(b).url + u'|' + dm.BM(b).title + u'|' + dm.BM(b).comment + u'|'
                            + tagTitlesOf(dm, b).join(u',');
            }
            return out;
        };
        TDM first;
        QVERIFY(loadBytes(first, wrap({}, tags, bookmarks)).ok());
        // Even the row whose address became empty must still yield bookmark 1.
        QVERIFY(first.checkBMinBMs(1));
        QCOMPARE(first.BM(1).url.toUcs4(), url.toUcs4());
        QCOMPARE(first.KW(1).title.toUcs4(), tag.toUcs4());
        QVERIFY(first.xmlSaveData(false, path(u"again.xzbt"_s)).ok);
        TDM second;
        QVERIFY(second.xmlLoadData(true, path(u"again.xzbt"_s), kNoId).ok());
        QCOMPARE(describe(second), describe(first));
    }

    // Inputs the reader accepts although the writer never produces them. Each expected entry is
    // "url|title|tag titles joined by +".
    void readerAcceptsOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expect"); // url|title|tags per bookmark
        // A UTF-8 BOM, extra attributes, no XML declaration and everything on one line. The header
        // title differs only in case, and the tag element comes before the title inside the
        // bookmark.
        QTest::newRow("bom, attributes, one line") << QByteArray(
            "\xEF\xBB\xBF<zorbithBookmarks><header><title>ZORBITH DATA FILE</title></header>"
            "<tags><tag x=\"1\" id=\"7\"><title>A</title></tag></tags><bookmarks>"
            "<bookmark other=\"q\" href=\"http://a/\"><tag>7</tag><title>T</title></bookmark>"
            "</bookmarks></zorbithBookmarks>") << QStringList {u"http://a/|T|A"_s};
        // Older element names: keywords/keyword for tags, aKW for a bookmark's tag, and createDate
        // and accessDate for dates. The header has a different title and an unknown filterKW
        // element.
        QTest::newRow("older names") << QByteArray(
            "<zorbithBookmarks><header><title>crannock data file</title><filterKW>1</filterKW></header>"
            "<keywords><keyword id=\"1\"><title>K</title><isRecBinKW>True</isRecBinKW>"
            "<createDate>2001-02-03</createDate></keyword></keywords><bookmarks>"
            "<bookmark href=\"u\"><title>t</title><aKW>1</aKW><accessDate>2002-01-01</accessDate>"
            "</bookmark></bookmarks></zorbithBookmarks>")
                                     << QStringList {u"u|t|K"_s};
        // A missing title is replaced by the address in parentheses, and a missing href by "(not
        // found)".
        QTest::newRow("missing title and href")
            << wrap({}, {}, "<bookmark href=\"http://n/\"/><bookmark><title>x</title></bookmark>")
            << QStringList {u"http://n/|(http://n/)|"_s, u"(not found)|x|"_s};
        // Tags without an id or with a non-numeric id are skipped, and so is the reference "x".
        // Only tag 2, "ok", remains on the bookmark.
        QTest::newRow("bad ids") << wrap({},
            "<tag><title>noid</title></tag><tag id=\"x\"><title>badid</title></tag><tag "
            "id=\"2\"><title>ok</title></tag>",
            "<bookmark href=\"h\"><title>t</title><tag>2</tag><tag>x</tag></bookmark>")
                                 << QStringList {u"h|t|ok"_s};
        // "NEWS" is folded into the earlier "News". The second bookmark, which names both ids,
        // ends up with the one title once.
        QTest::newRow("same title twice")
            << wrap({}, "<tag id=\"1\"><title>News</title></tag><tag id=\"2\"><title>NEWS</title></tag>",
                   "<bookmark href=\"h\"><title>t</title><tag>2</tag></bookmark>"
                   "<bookmark href=\"i\"><title>u</title><tag>1</tag><tag>2</tag></bookmark>")
            << QStringList {u"h|t|News"_s, u"i|u|News"_s};
    }

    void readerAcceptsOtherShapes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expect);
        FakeMessages msgs;
        TDM dm;
        QVERIFY(loadBytes(dm, file).ok());
        QStringList got;
        for (TId b = 1; b < dm.countBMslots(); ++b)
            if (dm.checkBMinBMs(b))
                got << dm.BM(b).url + u"|"_s + dm.BM(b).title + u"|"_s + tagTitlesOf(dm, b).join(u'+');
        QCOMPARE(got, expect);
    }

    // Empty elements such as <isRecBinKW/> and <top/> set their flags. A date that cannot be read
    // leaves assigned at 0.0. When aKW is present, the unknown <tag>99</tag> is ignored without
    // any message. Since K is the recycle-bin tag, the bookmark lands in the recycle bin.
    void oldNamesCarryFlagsAndDates()
    {
        TDM dm;
        FakeMessages msgs;
        QVERIFY(loadBytes(dm,
            "<zorbithBookmarks><header><title>Zorbith data file</title></header><keywords>"
            "<keyword id=\"1\"><title>K</title><isRecBinKW/><top/><createDate>2001-02-03</createDate>"
            "<importDate>2001-02-04T05:06:07.800Z</importDate><assignDate>garbage</assignDate></keyword></keywords>"
            "<bookmarks><bookmark "
            "href=\"u\"><title>t</title><aKW>1</aKW><tag>99</tag><createDate>2002-01-01</createDate>"
            "<importDate>2002-01-02</importDate><accessDate>2002-01-03</accessDate><visits>x</visits></bookmark>"
            "</bookmarks></zorbithBookmarks>")
                    .ok());
        QVERIFY(dm.KW(1).recBinTag && dm.KW(1).topTag);
        QCOMPARE(dateTimeToQt(dm.KW(1).created), QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
        QCOMPARE(dateTimeToQt(dm.KW(1).imported), QDateTime(QDate(2001, 2, 4), QTime(5, 6, 7, 800)));
        QCOMPARE(dm.KW(1).assigned, 0.0);
        QVERIFY(dm.checkBMinRecBin(1)); // aKW children win over tag children
        QCOMPARE(dateTimeToQt(dm.BM(1).visited).date(), QDate(2002, 1, 3));
        // A visit count that is not a number reads as 0.
        QCOMPARE(dm.BM(1).visits, 0);
        QVERIFY(msgs.shown.isEmpty());
    }

    // Date text parsing, read through a bookmark's created element. An invalid QDateTime means the
    // text was rejected.
    void dateTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expect");
        QTest::newRow("date") << QByteArray("2020-05-06") << QDateTime(QDate(2020, 5, 6), QTime(0, 0));
        QTest::newRow("full") << QByteArray("2020-05-06T07:08:09.010Z")
                              << QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 10));
        QTest::newRow("no ms") << QByteArray("2020-05-06T07:08:09") << QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
        // A time part without seconds is ignored as a whole, leaving midnight.
        QTest::newRow("short time ignored")
            << QByteArray("2020-05-06T07:08") << QDateTime(QDate(2020, 5, 6), QTime(0, 0));
        // A field that cannot be read gives 0 while the others are kept: "xx" seconds with ".123"
        // yields 07:08:00.123.
        QTest::newRow("bad second") << QByteArray("2020-05-06T07:08:xx.123Z")
                                    << QDateTime(QDate(2020, 5, 6), QTime(7, 8, 0, 123));
        QTest::newRow("bad month") << QByteArray("2020-13-06") << QDateTime();
        QTest::newRow("bad hour") << QByteArray("2020-05-06T25:08:09.010Z") << QDateTime();
        QTest::newRow("letters") << QByteArray("yesterday!") << QDateTime();
        QTest::newRow("short") << QByteArray("2020") << QDateTime();
    }

    void dateTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expect);
        TDM dm;
        QVERIFY(loadBytes(
            dm, wrap({}, {}, "<bookmark href=\"h\"><title>t</title><created>" + text + "</created></bookmark>"))
                    .ok());
        QCOMPARE(dateTimeToQt(dm.BM(1).created), expect);
    }

    // Each row must fail to parse. A line number of 0 means the line is not checked.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        const QByteArray good = wrap(
            {}, "<tag id=\"1\"><title>a</title></tag>", "<bookmark href=\"h\"><title>t</title><tag>1</tag></bookmark>");
        // Cutting the last 30 bytes leaves the closing elements unfinished.
        QTest::newRow("truncated") << good.left(good.size() - 30) << 0;
        // The explicit length is needed because the literal starts with a NUL byte, which would
        // otherwise end it at length zero.
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02\xff\xfe garbage \x80\x81", 14) << 0;
        QTest::newRow("not xml") << QByteArray("just some text\nover lines\n") << 0;
        QTest::newRow("mismatched tag") << QByteArray("<a>\n<b>\n</a>\n") << 3;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    // The store first gets one bookmark. A replace-mode load that fails to parse must still leave
    // it with none, so clearing happens before parsing.
    void badInput()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        FakeMessages msgs;
        TDM dm;
        StoreBuilder(dm).bm(u"http://old/"_s);
        const TXmlLoadResult r = loadBytes(dm, file);
        QCOMPARE(r.status, TXmlLoadStatus::ParseError);
        QVERIFY(!r.errorText.isEmpty());
        if (line > 0)
            QCOMPARE(r.errorLine, line);
        QCOMPARE(dm.countActiveBMs(), 0); // replace mode emptied the store first
    }

    // Unlike a parse error, a missing file reports NotFound and shows one message naming the file.
    // The existing bookmark survives, so the store is not cleared in this case.
    void missingFile()
    {
        FakeMessages msgs;
        TDM dm;
        StoreBuilder(dm).bm(u"http://old/"_s);
        QCOMPARE(dm.xmlLoadData(true, path(u"nope.xzbt"_s), kNoId).status, TXmlLoadStatus::NotFound);
        QCOMPARE(msgs.keys(), QStringList {u"msgDateiNotFound"_s});
        QVERIFY(msgs.shown[0].text.contains(u"nope.xzbt"_s));
        QCOMPARE(dm.countActiveBMs(), 1);
    }

    // A header title that is not recognised prompts with a question. Cancel loads nothing, yet the
    // result still counts as ok. With no answer set, the load goes on, even for a root element of
    // another name with no header at all.
    void foreignHeaderAsks()
    {
        const QByteArray file
            = "<zorbithBookmarks><header><title>Something else</title></header><tags>"
              "<tag id=\"1\"><title>a</title></tag></tags><bookmarks><bookmark href=\"h\"><tag>1</tag>"
              "</bookmark></bookmarks></zorbithBookmarks>";
        {
            FakeMessages msgs;
            msgs.answer(TMsgAnswer::Cancel);
            TDM dm;
            QVERIFY(loadBytes(dm, file).ok());
            QCOMPARE(msgs.keys(), QStringList {u"qHeaderNotCrkTryAnyway"_s});
            QCOMPARE(dm.countActiveBMs(), 0);
        }
        {
            FakeMessages msgs;
            TDM dm;
            QVERIFY(loadBytes(dm, "<other><bookmarks><bookmark href=\"h\"/></bookmarks></other>").ok());
            QCOMPARE(msgs.keys(), QStringList {u"qHeaderNotCrkTryAnyway"_s});
            QCOMPARE(dm.countActiveBMs(), 1);
        }
    }

    // Tag 5 does not exist. Bookmarks h1 and h2 each raise one message naming the tag id and the
    // address, while h3 has no tags and raises none. All three bookmarks are kept, and h1 keeps
    // its one known tag.
    void unknownTagOnBookmark()
    {
        const QByteArray file = wrap({}, "<tag id=\"1\"><title>a</title></tag>",
            "<bookmark href=\"h1\"><tag>5</tag><tag>1</tag></bookmark><bookmark href=\"h2\"><tag>5</tag></bookmark>"
            "<bookmark href=\"h3\"/>");
        {
            FakeMessages msgs;
            TDM dm;
            QVERIFY(loadBytes(dm, file).ok());
            QCOMPARE(msgs.keys().size(), 2);
            QVERIFY(msgs.shown[0].text.contains(u"TagID: 5"_s) && msgs.shown[0].text.contains(u"h1"_s));
            QCOMPARE(dm.countActiveBMs(), 3);
            QCOMPARE(tagTitlesOf(dm, 1), QStringList {u"a"_s});
            QCOMPARE(dm.BM(2).keysetID, 1); // all tags unmapped: no tags
        }
        {
            // Cancel on the first question ends the load, keeping only h1 with its known tag.
            FakeMessages msgs;
            msgs.answer(TMsgAnswer::Cancel);
            TDM dm;
            QVERIFY(loadBytes(dm, file).ok());
            QCOMPARE(dm.countActiveBMs(), 1); // stops after the bookmark that asked
            QCOMPARE(tagTitlesOf(dm, 1), QStringList {u"a"_s});
        }
    }

    // In set "x", the two OR items {1,3} and {3,2} are merged into one OR row {1,2,3}. The set is
    // flagged complex. "broken" names the missing tag 9 and is dropped with a message. "empty" has
    // no tags and does not appear either. An assign set without a title is named "(undefined)".
    void tagSets()
    {
        FakeMessages msgs;
        TDM dm;
        const QByteArray header
            = "<filterSet title=\"x\"><tag AON=\"OR\">1</tag><tag AON=\"NOT\">2</tag>"
              "<SetItem AON=\"OR\"><tag>1</tag><tag>3</tag></SetItem><SetItem "
              "AON=\"OR\"><tag>3</tag><tag>2</tag></SetItem>"
              "</filterSet><filterSet title=\"broken\"><tag>9</tag></filterSet><filterSet title=\"empty\"/>"
              "<assignSet title=\"as\"><tag>3</tag></assignSet><assignSet><tag>1</tag></assignSet>";
        QVERIFY(loadBytes(dm,
            wrap(header,
                "<tag id=\"1\"><title>a</title></tag><tag id=\"2\"><title>b</title></tag>"
                "<tag id=\"3\"><title>c</title></tag>",
                {}))
                    .ok());
        QCOMPARE(msgs.keys(), QStringList {u"msgTagMissingForTagSet"_s});
        QVERIFY(msgs.shown[0].text.contains(u"\"broken\""_s));
        QCOMPARE(dm.savedFilterSets.size(), 1);
        const TtagZset &x = dm.savedFilterSets[0];
        QCOMPARE(x.rows.size(), 3); // AND 1, one merged OR row, NOT 2
        QCOMPARE(x.rows[0].group, TFilterGroup::And);
        QCOMPARE(x.rows[0].tags, TIdList {1});
        QCOMPARE(x.rows[1].group, TFilterGroup::Or);
        QCOMPARE(x.rows[1].tags, (TIdList {1, 2, 3}));
        QCOMPARE(x.rows[2].group, TFilterGroup::Not);
        QVERIFY(x.complex);
        QCOMPARE(dm.savedAssignSets.size(), 2);
        QCOMPARE(dm.savedAssignSets[1].name, u"(undefined)"_s);
        // The header has no active filter, so the current filter is empty but still carries the
        // fixed name.
        QVERIFY(dm.currentFilterSet.rows.isEmpty());
        QCOMPARE(dm.currentFilterSet.name, u"activeFilterset"_s);
    }

    void mergeWithExtraTag()
    {
        FakeClock clock;
        FakeMessages msgs;
        TDM src;
        StoreBuilder ss(src);
        ss.bm(u"http://shared/"_s, {u"Remote"_s});
        ss.bm(u"http://new/"_s, {u"remote"_s, u"Other"_s});
        src.savedFilterSets << TtagZset {
            TZSKind::Filter, u"s"_s, false, false, {{TFilterGroup::And, false, {1}, false}}, 1, 0, 0};
        QVERIFY(src.xmlSaveData(false, path(u"src.xzbt"_s)).ok);

        TDM dm;
        StoreBuilder sb(dm);
        const TId shared = sb.bm(u"http://SHARED"_s, {u"mine"_s});
        const TId extra = sb.tag(u"imported"_s);
        const TXmlLoadResult r = dm.xmlLoadData(false, path(u"src.xzbt"_s), extra);
        QVERIFY(r.ok());
        QCOMPARE(dm.countActiveBMs(), 2);
        QCOMPARE(tagTitlesOf(dm, shared), (QStringList {u"mine"_s, u"imported"_s, u"Remote"_s}));
        const TId added = dm.locateURL(u"http://new/"_s);
        QCOMPARE(tagTitlesOf(dm, added), (QStringList {u"imported"_s, u"Remote"_s, u"Other"_s}));
        // A tag created by the merge has no assigned date.
        QCOMPARE(dm.KW(dm.arrayLocateKWinKWs(u"Other"_s)).assigned, 0.0);
        QVERIFY(dm.savedFilterSets.isEmpty()); // sets are not merged
        QCOMPARE(dm.importCounters.bmCreated, 1);
        QCOMPARE(dm.importCounters.bmMerged, 1);
        QCOMPARE(dm.importCounters.kwCreated[int(TImportOrigin::OwnFile)], 2);
    }

    void tagsAsText()
    {
        FakeClock clock;
        FakeMessages msgs;
        TDM dm;
        StoreBuilder sb(dm);
        const TId a = sb.bm(u"http://a/"_s, {u"x"_s, u"R&D"_s});
        const TId b = sb.bm(u"http://b/"_s, {u"x"_s});
        sb.bm(u"http://c/"_s, {u"y"_s});
        dm.BMw(a).passesFilter = true;
        dm.BMw(b).passesFilter = true;
        QVERIFY(dm.xmlSaveData(true, path(u"t.xml"_s)).ok);
        const QString text = readWholeFile(path(u"t.xml"_s));
        QVERIFY(text.contains(u"<formatVersion>2(TagsAsText)</formatVersion>"_s));
        QVERIFY(!text.contains(u"<tags>"_s));
        QVERIFY(text.contains(u"<tag>R&amp;D</tag>"_s));
        QVERIFY(!text.contains(u"http://c/"_s));

        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"t.xml"_s), kNoId).ok());
        QCOMPARE(back.countActiveBMs(), 2);
        QCOMPARE(tagTitlesOf(back, 1), (QStringList {u"x"_s, u"R&D"_s}));
        QCOMPARE(back.KW(1).note, u"createdOnImport"_s);
        QCOMPARE(back.KW(1).imported, nowDate());
        QCOMPARE(back.BM(1).keysetID == back.BM(2).keysetID, false);
        QVERIFY(msgs.shown.isEmpty());
    }

    // A blank tag title raises msgInvalidTag and is renamed "(invalid tag)". Bookmarks still refer
    // to the renamed tag.
    void invalidTagTitles()
    {
        FakeMessages msgs;
        TDM dm;
        QVERIFY(loadBytes(
            dm, wrap({}, "<tag id=\"1\"><title>  </title></tag>", "<bookmark href=\"h\"><tag>1</tag></bookmark>"))
                    .ok());
        QCOMPARE(msgs.keys(), QStringList {u"msgInvalidTag"_s});
        QCOMPARE(dm.KW(1).title, u"(invalid tag)"_s);
        QCOMPARE(tagTitlesOf(dm, 1), QStringList {u"(invalid tag)"_s});
        // A tag emptied in memory is repaired on saving.
        dm.KWw(1).title = u" "_s;
        msgs.shown.clear();
        QVERIFY(dm.xmlSaveData(false, path(u"i.xzbt"_s)).ok);
        // The message is raised again on save, and the title in memory is changed as well, not
        // only the text written.
        QCOMPARE(msgs.keys(), QStringList {u"msgInvalidTag"_s});
        QCOMPARE(dm.KW(1).title, u"(invalid tag)"_s);
    }

    // With 1001 tags, one more than 1000, a question shows the count. Answering No sets
    // skip1000TagsWarning. The flag is saved as True, and on the next load it keeps the question
    // from being asked.
    void manyTagsQuestion()
    {
        QByteArray tags;
        for (int i = 1; i <= 1001; ++i)
            tags += "<tag id=\"" + QByteArray::number(i) + "\"><title>t" + QByteArray::number(i) + "</title></tag>";
        FakeMessages msgs;
        msgs.answer(TMsgAnswer::No);
        TDM dm;
        QVERIFY(loadBytes(dm, wrap({}, tags, {})).ok());
        QCOMPARE(msgs.keys(), QStringList {u"msgMoreThan1000Tags"_s});
        QVERIFY(msgs.shown[0].text.contains(u"(1001 tags)"_s));
        QVERIFY(dm.skip1000TagsWarning);
        QVERIFY(dm.xmlSaveData(false, path(u"m.xzbt"_s)).ok);
        QVERIFY(readWholeFile(path(u"m.xzbt"_s)).contains(u"<skip1000TagsWarning>True</skip1000TagsWarning>"_s));
        msgs.shown.clear();
        TDM again;
        QVERIFY(again.xmlLoadData(true, path(u"m.xzbt"_s), kNoId).ok());
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(again.skip1000TagsWarning);
    }

    // When templatePath names a file whose root is zorbithBookmarks, saving starts from it. Its
    // stylesheet instruction, root attributes, comments and unknown elements are kept. Its header
    // is replaced, and the written header comes before the kept elements.
    void templateIsKept()
    {
        FakeClock clock;
        TDM dm;
        StoreBuilder(dm).bm(u"http://a/"_s, {u"t"_s});
        dm.templatePath = path(u"zbtTemplate"_s);
        QVERIFY(writeWholeFile(dm.templatePath,
            "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"show.xsl\"?>\n"
            "<zorbithBookmarks lang=\"en\"><!-- mine --><header><old>x</old></header><extra a=\"1\">keep &amp; "
            "me</extra>"
            "</zorbithBookmarks>"));
        QVERIFY(dm.xmlSaveData(false, path(u"o.xzbt"_s)).ok);
        const QString text = readWholeFile(path(u"o.xzbt"_s));
        QVERIFY(text.contains(u"<?xml-stylesheet type=\"text/xsl\" href=\"show.xsl\"?>"_s));
        QVERIFY(text.contains(u"<zorbithBookmarks lang=\"en\">"_s));
        QVERIFY(text.contains(u"<!-- mine -->"_s));
        QVERIFY(text.contains(u"<extra a=\"1\">keep &amp; me</extra>"_s));
        QVERIFY(!text.contains(u"<old>"_s));
        QVERIFY(text.indexOf(u"<header>"_s) < text.indexOf(u"<extra"_s));
        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"o.xzbt"_s), kNoId).ok());
        QCOMPARE(back.countActiveBMs(), 1);

        // A template of another kind would write none of the data: it is ignored.
        QVERIFY(writeWholeFile(dm.templatePath, "<html><body/></html>"));
        QVERIFY(dm.xmlSaveData(false, path(u"p.xzbt"_s)).ok);
        TDM back2;
        QVERIFY(back2.xmlLoadData(true, path(u"p.xzbt"_s), kNoId).ok());
        QCOMPARE(back2.countActiveBMs(), 1);
        QVERIFY(!readWholeFile(path(u"p.xzbt"_s)).contains(u"html"_s));
    }

    // A target inside missing folders fails with an error text instead of a message box.
    void unwritableTargetReported()
    {
        TDM dm;
        StoreBuilder(dm).bm(u"http://a/"_s);
        const TXmlSaveResult r = dm.xmlSaveData(false, path(u"no/such/dir/x.xzbt"_s));
        QVERIFY(!r.ok);
        QVERIFY(!r.errorText.isEmpty());
    }

    void largeStoreSurvivesCycle()
    {
        // More than 40,000 tags, keysets and bookmarks: beyond any 16-bit id.
        FakeClock clock;
        FakeMessages msgs;
        TDM dm;
        const int n = 45000;
        // Tag i gets id i+1 and a created value of 40000+i, so tag n is "tag 44999" with created
        // 84999.
        for (int i = 0; i < n; ++i)
            dm.newKW(u"tag %1"_s.arg(i), i % 7 == 0, false, 40000 + i, 0, 0, {});
        for (int i = 0; i < n; ++i) {
            // The second tag spreads keysets across the range. For i = 1, t2 = 1 + 7919 = 7920.
            // For i = 0, both tags are 1.
            const TId t1 = 1 + i, t2 = 1 + (i * 7919) % n;
            const TId ks = dm.newKS({t1, t2});
            const TId bm = dm.newBM(
                kNoId, ks, u"Title %1 ü"_s.arg(i), u"https://example.org/%1"_s.arg(i), {}, 40000.5 + i, 0, 0, i % 3);
            // Bookmark ids are handed out consecutively from 1.
            QCOMPARE(bm, i + 1);
        }
        // Turning bookmark 17 off shifts every later bookmark down by one on reload.
        dm.setBMactive(17, false);
        // With the flag set, the more-than-1000-tags question stays silent, which msgs.shown
        // confirms below.
        dm.skip1000TagsWarning = true;
        QVERIFY(dm.xmlSaveData(false, path(u"big.xzbt"_s)).ok);
        TDM back;
        QVERIFY(back.xmlLoadData(true, path(u"big.xzbt"_s), kNoId).ok());
        QVERIFY(msgs.shown.isEmpty());
        QCOMPARE(back.countActiveKWs(), n);
        QCOMPARE(back.countActiveBMs(), n - 1);
        QVERIFY(back.countActiveKSs() > 40000);
        // b trails orig by one once orig 17 is skipped, pairing each reloaded bookmark with its
        // original.
        for (TId b = 1, orig = 1; orig <= n; ++orig) {
            if (orig == 17)
                continue;
            QCOMPARE(back.BM(b).url, dm.BM(orig).url);
            QCOMPARE(back.BM(b).title, dm.BM(orig).title);
            QCOMPARE(back.BM(b).created, dm.BM(orig).created);
            QCOMPARE(back.BM(b).visits, dm.BM(orig).visits);
            QCOMPARE(back.getKWsOfKS(back.BM(b).keysetID), dm.getKWsOfKS(dm.BM(orig).keysetID));
            ++b;
        }
        QCOMPARE(back.KW(n).title, u"tag %1"_s.arg(n - 1));
        // The address index is built after loading.
        QCOMPARE(back.locateURL(u"HTTPS://example.org/20/"_s), 20);
        // The address /16 was original bookmark 17, which was not saved, so it is not found.
        QCOMPARE(back.locateURL(u"https://example.org/16"_s), kNoId);
        QCOMPARE(back.KW(n).created, double(40000 + n - 1));
    }
};

// Supplies main() without a GUI application. The moc include is required because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_crkDB_xml)
#include "tst_crkDB_xml.moc"
