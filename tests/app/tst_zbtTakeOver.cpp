// The take-over command and the silent store: parsing what bookmarklets send, the mode table, tag lists and
// the merge of taken-over texts into a stored bookmark.
#include "app/zbtTakeOver.h"
#include "base/zbtProtocol.h"
#include "support/zbtTestSupport.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// What a browser's encodeURIComponent makes of a text.
QString encodeURIComponent(const QString &s)
{
    // Besides letters, digits and "-_.~", which QUrl::toPercentEncoding never encodes, "!*'()" are
    // kept. Every other character becomes %XX per UTF-8 byte.
    return QString::fromLatin1(QUrl::toPercentEncoding(s, "!*'()"));
}

// The address a take-over bookmarklet navigates to, as the browser hands it to the program.
QString bookmarkletParameter(const QString &href, const QString &title)
{
    // The address is encoded once with its quotes and the title twice. A "%" in the title thus
    // arrives as "%2525" and a quote as "%2522". Blanks and angle brackets are then encoded as
    // well, so the whole command travels as one "pzbt:" address.
    QString cmd = u"<to url="_s + encodeURIComponent(u'"' + href + u'"') + u" title="_s
        + encodeURIComponent(encodeURIComponent(u'"' + title + u'"')) + u" />"_s;
    cmd.replace(u' ', u"%20"_s).replace(u'<', u"%3C"_s).replace(u'>', u"%3E"_s);
    return u"pzbt:"_s + cmd;
}

// Sorted, so comparisons do not depend on the order of tags in the keyset.
QStringList tagTitles(TDM &dm, TId ks)
{
    QStringList out;
    for (TId t : dm.getKWsOfKS(ks))
        out << dm.KW(t).title;
    out.sort();
    return out;
}
} // namespace

class tst_zbtTakeOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A round trip through the bookmarklet form: the parameter must become a RunCommand and parse
    // back to the same address. Double quotes are dropped from the title, while markup characters,
    // "%" and non-ASCII text survive. An empty title becomes the address in brackets. Visited is
    // set and silent is clear when neither attribute is given.
    void parseRealBookmarkletOutput_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("query with &") << u"https://h.example/p?x=1&y=2"_s << u"Plain"_s << u"Plain"_s;
        QTest::newRow("quotes, apostrophe, percent, non-ASCII")
            << u"https://h.example/p?x=1&y=2#f"_s << u"He said \"hi\" \u2013 it's 100% Caf\u00e9 \u65e5\u672c"_s
            << u"He said hi \u2013 it's 100% Caf\u00e9 \u65e5\u672c"_s;
        QTest::newRow("markup in the title") << u"https://h.example/a<b"_s << u"a < b & c"_s << u"a < b & c"_s;
        QTest::newRow("empty title") << u"https://h.example/"_s << QString() << u"(https://h.example/)"_s;
    }
    void parseRealBookmarkletOutput()
    {
        QFETCH(QString, href);
        QFETCH(QString, title);
        QFETCH(QString, expectedTitle);
        const TCmdLineAction a = cmdLineReceivedAction({bookmarkletParameter(href, title)}, true);
        QCOMPARE(a.kind, TCmdLineAction::Kind::RunCommand);
        TTakeOverRequest r;
        QCOMPARE(parseTakeOverCommand(a.command, r), TTakeOverParse::Ok);
        QCOMPARE(r.url, href);
        QCOMPARE(r.title, expectedTitle);
        QVERIFY(r.visited);
        QVERIFY(!r.silent);
    }

    // A raw "&" or "<" is accepted inside a quoted value, and references are decoded: "&#x41;"
    // gives "A" and "&#66;" gives "B". Names match in any letter case. A value in apostrophes
    // keeps them as "%27" at both ends. A missing closing quote or "/>" gives Malformed, another
    // element gives NoElement, and a missing or blank url gives NoURL.
    void parseAttributes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("tags");
        QTest::newRow("raw & in quotes") << u"<to url=\"http://a.example/?a=1&b=2&amp;c=3\" tags=\"+x\"/>"_s
                                         << int(TTakeOverParse::Ok) << u"http://a.example/?a=1&b=2&c=3"_s << u"+x"_s;
        QTest::newRow("raw < in quotes") << u"<TO URL=\"http://a.example/<x>\"/>"_s << int(TTakeOverParse::Ok)
                                         << u"http://a.example/<x>"_s << QString();
        QTest::newRow("references") << u"<to url=\"http://a.example/&#x41;&#66;&lt;\"/>"_s << int(TTakeOverParse::Ok)
                                    << u"http://a.example/AB<"_s << QString();
        QTest::newRow("apostrophes become %27") << u"<to url='http://a.example/'/>"_s << int(TTakeOverParse::Ok)
                                                << u"%27http://a.example/%27"_s << QString();
        QTest::newRow("unterminated value")
            << u"<to url=\"http://a.example/"_s << int(TTakeOverParse::Malformed) << QString() << QString();
        QTest::newRow("unterminated tag")
            << u"<to url=\"http://a.example/\""_s << int(TTakeOverParse::Malformed) << QString() << QString();
        QTest::newRow("other element") << u"<top url=\"http://a.example/\"/>"_s << int(TTakeOverParse::NoElement)
                                       << QString() << QString();
        QTest::newRow("no url") << u"<to title=\"t\"/>"_s << int(TTakeOverParse::NoURL) << QString() << QString();
        QTest::newRow("blank url") << u"<to url=\"  \" title=\"t\"/>"_s << int(TTakeOverParse::NoURL) << QString()
                                   << QString();
    }
    void parseAttributes()
    {
        QFETCH(QString, command);
        QFETCH(int, result);
        QFETCH(QString, url);
        QFETCH(QString, tags);
        TTakeOverRequest r;
        QCOMPARE(int(parseTakeOverCommand(command, r)), result);
        // url and tags are only checked for rows that parse.
        if (result == int(TTakeOverParse::Ok)) {
            QCOMPARE(r.url, url);
            QCOMPARE(r.tags, tags);
        }
    }

    // A title of blanks becomes the address in brackets, "TRUE" counts as true, notVisited clears
    // visited, and tab "assoctags" gives sortTab 2. Percent-encoded titles are decoded as UTF-8.
    // When the bytes are not valid UTF-8, each byte is read alone: "%E9t%E9" gives "été".
    void flagsAndTab()
    {
        TTakeOverRequest r;
        QCOMPARE(parseTakeOverCommand(
                     u"<to url=\"u:x\" title=\"   \" silent=\"TRUE\" notVisited=\"true\" tab=\"assoctags\"/>"_s, r),
            TTakeOverParse::Ok);
        QCOMPARE(r.title, u"(u:x)"_s);
        QVERIFY(r.silent);
        QVERIFY(!r.visited);
        QCOMPARE(r.sortTab, 2);
        // A title made of the UTF-8 bytes of one letter in percent form; invalid UTF-8 falls back.
        QCOMPARE(parseTakeOverCommand(u"<to url=\"u:x\" title=\"%C3%A9\"/>"_s, r), TTakeOverParse::Ok);
        QCOMPARE(r.title, u"é"_s);
        QCOMPARE(parseTakeOverCommand(u"<to url=\"u:x\" title=\"%E9t%E9\"/>"_s, r), TTakeOverParse::Ok);
        QCOMPARE(r.title, u"été"_s);
    }

    // For a stored address, tags starting with "+" give pmAddTags and no forced dialog. Tags
    // without "+", or none at all, give pmURLexists and force the dialog, and tagsAdded is set
    // only when tags were given. For a new address, "+" gives pmAddTagsNewBM with a forced dialog,
    // and no "+" gives pmNewFromData. An unknown name such as "new" is created as a tag.
    void modeTable_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("tagsAdded");
        QTest::addColumn<QStringList>("keysetTags");
        QTest::newRow("stored, +") << true << u"+c"_s << int(pmAddTags) << false << false
                                   << QStringList {u"a"_s, u"c"_s};
        QTest::newRow("stored, no +") << true << u"b+c"_s << int(pmURLexists) << true << true
                                      << QStringList {u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("stored, no tags") << true << QString() << int(pmURLexists) << true << false
                                         << QStringList {u"a"_s};
        QTest::newRow("new, +") << false << u"+a+new"_s << int(pmAddTagsNewBM) << true << false
                                << QStringList {u"a"_s, u"new"_s};
        QTest::newRow("new, no +") << false << u"a+b"_s << int(pmNewFromData) << false << false
                                   << QStringList {u"a"_s, u"b"_s};
    }
    void modeTable()
    {
        QFETCH(bool, stored);
        QFETCH(QString, tags);
        QFETCH(int, mode);
        QFETCH(bool, force);
        QFETCH(bool, tagsAdded);
        QFETCH(QStringList, keysetTags);
        TDM dm;
        StoreBuilder b(dm);
        b.tag(u"b"_s);
        const TId bm = b.bm(u"https://s.example/"_s, {u"a"_s}, u"Stored"_s);
        TTakeOverRequest r;
        r.url = stored ? u"HTTPS://S.EXAMPLE"_s : u"https://n.example/"_s; // case and "/" do not matter
        r.title = u"T"_s;
        r.tags = tags;
        TBMpropsData rec;
        // The returned flag is the force value that takeOverNeedsDialog takes as its first
        // argument.
        QCOMPARE(fillTakeOverRecord(dm, r, rec), force);
        QCOMPARE(int(rec.mode), mode);
        QCOMPARE(rec.tagsAdded, tagsAdded);
        QCOMPARE(rec.BMid, stored ? bm : kNoId);
        if (stored)
            QCOMPARE(rec.oldDescr, u"Stored"_s);
        QCOMPARE(tagTitles(dm, rec.newKSid), keysetTags);
        QCOMPARE(dm.arrayLocateKWinKWs(u"new"_s) != kNoId, tags.contains(u"new"_s));
    }

    // Tags are split at "+". With both flags false, the unknown "zz" is skipped and not created,
    // the repeated "c" counts once, and the trailing "+" adds nothing.
    void parseTagList()
    {
        TDM dm;
        StoreBuilder b(dm);
        b.bm(u"https://s.example/"_s, {u"a"_s, u"b"_s});
        const TId c = b.tag(u"c"_s);
        // Without create unknown names are skipped; duplicates count once.
        const TIdList l = ::parseTagList(dm, u"c+zz+c+"_s, {}, false, false);
        QCOMPARE(l, TIdList {c});
        QCOMPARE(dm.arrayLocateKWinKWs(u"zz"_s), kNoId);
        // Plus: the stored bookmark's tags first.
        const TIdList p = ::parseTagList(dm, u"+c"_s, u" https://s.example "_s, true, true);
        QCOMPARE(p.size(), 3);
        QCOMPARE(p.last(), c);
        QVERIFY(::parseTagList(dm, QString(), u"https://s.example/"_s, true, true).isEmpty());
    }

    // mergedDescription keeps the old title when the new one is only the address in brackets;
    // otherwise the new title wins. mergedComment trims both texts and appends the new one after
    // an empty line: " a " and "b" give "a\r\n\r\nb". It keeps the old comment when both are equal
    // ignoring case, and uses the new one when the old is empty.
    void mergeRules_data()
    {
        QTest::addColumn<QString>("oldDescr");
        QTest::addColumn<QString>("newDescr");
        QTest::addColumn<QString>("oldComment");
        QTest::addColumn<QString>("newComment");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QString>("comment");
        QTest::newRow("bare new keeps real old")
            << u"Real"_s << u"(https://s.example/)"_s << u"a"_s << QString() << u"Real"_s << u"a"_s;
        QTest::newRow("real new wins") << u"Real"_s << u"Better"_s << u" a "_s << u"b"_s << u"Better"_s
                                       << u"a\r\n\r\nb"_s;
        QTest::newRow("same comment ignoring case") << u"(https://s.example/)"_s << u"(https://s.example/)"_s << u"a"_s
                                                    << u"A"_s << u"(https://s.example/)"_s << u"a"_s;
        QTest::newRow("no old comment") << u"Real"_s << u"New"_s << QString() << u" b "_s << u"New"_s << u"b"_s;
    }
    void mergeRules()
    {
        QFETCH(QString, oldDescr);
        QFETCH(QString, newDescr);
        QFETCH(QString, oldComment);
        QFETCH(QString, newComment);
        QFETCH(QString, descr);
        QFETCH(QString, comment);
        TBMpropsData r;
        r.oldURL = r.newURL = u"https://s.example/"_s;
        r.oldDescr = oldDescr;
        r.newDescr = newDescr;
        QCOMPARE(mergedDescription(r), descr);
        QCOMPARE(mergedComment(oldComment, newComment), comment);
    }

    // An add-tags command from any web page must not wipe what the user wrote on a stored bookmark.
    void silentTakeOverKeepsStoredTitleAndComment()
    {
        // setBMdata first gives the stored bookmark a comment, as an edit would. A silent add-tags
        // command for the address without its final "/" must then need no dialog. The store must
        // keep title and comment, add tag x, take the command's form of the address, and create no
        // second bookmark.
        FakeClock clock;
        TDM dm;
        StoreBuilder b(dm);
        const TId bm = b.bm(u"https://s.example/"_s, {u"a"_s}, u"My title"_s);
        TBMpropsData edit;
        edit.BMid = bm;
        edit.mode = pmEdit;
        edit.newDescr = u"My title"_s;
        edit.newURL = u"https://s.example/"_s;
        edit.newComment = u"my notes"_s;
        edit.created = dm.BM(bm).created;
        edit.newKSid = dm.BM(bm).keysetID;
        dm.setBMdata(edit);
        TTakeOverRequest r;
        QCOMPARE(parseTakeOverCommand(u"<to url=\"https://s.example\" tags=\"+x\" silent=\"true\"/>"_s, r),
            TTakeOverParse::Ok);
        TBMpropsData rec;
        QVERIFY(!fillTakeOverRecord(dm, r, rec));
        QCOMPARE(int(rec.mode), int(pmAddTags));
        QVERIFY(!takeOverNeedsDialog(false, r.silent, true, false, rec.newKSid));
        silentTakeOverStore(dm, rec, {});
        QCOMPARE(rec.BMid, bm);
        QCOMPARE(dm.BM(bm).title, u"My title"_s);
        QCOMPARE(dm.BM(bm).comment, u"my notes"_s);
        QCOMPARE(dm.BM(bm).url, u"https://s.example"_s);
        QCOMPARE(tagTitles(dm, dm.BM(bm).keysetID), (QStringList {u"a"_s, u"x"_s}));
        QCOMPARE(dm.countActiveBMs(), 1);
    }

    void silentTakeOverOfNewAddress()
    {
        // The address is trimmed, visitedNow counts one visit at the creation time, and the last
        // argument is trimmed and added as a tag, so " dragged " gives "dragged".
        FakeClock clock;
        TDM dm;
        TBMpropsData rec;
        rec.mode = pmNewFromData;
        rec.newURL = u"  https://n.example/  "_s;
        rec.newDescr = u"N"_s;
        rec.visitedNow = true;
        silentTakeOverStore(dm, rec, u" dragged "_s);
        QVERIFY(dm.checkBMinBMs(rec.BMid));
        const TBMarrayData &m = dm.BM(rec.BMid);
        QCOMPARE(m.url, u"https://n.example/"_s);
        QCOMPARE(m.visits, 1);
        QCOMPARE(m.visited, m.created);
        QCOMPARE(tagTitles(dm, m.keysetID), QStringList {u"dragged"_s});
        QCOMPARE(takeOverSuccessText(u"N"_s), u"Successfully added bookmark\r\n\"N\"\r\nto Zorbith"_s);
    }

    // force always shows the dialog, even when silent. Otherwise silent or a false
    // dialogForDragged suppresses it. noDialogOnTagsKnown suppresses it only when a keyset is
    // given, 3 here, and not with -1.
    void dialogDecision_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("dialogForDragged");
        QTest::addColumn<bool>("noDialogOnTagsKnown");
        QTest::addColumn<int>("ks");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("forced") << true << true << false << true << 3 << true;
        QTest::newRow("default") << false << false << true << false << -1 << true;
        QTest::newRow("silent") << false << true << true << false << -1 << false;
        QTest::newRow("tags known") << false << false << true << true << 3 << false;
        QTest::newRow("tags unknown") << false << false << true << true << -1 << true;
        QTest::newRow("dialog off") << false << false << false << false << -1 << false;
    }
    void dialogDecision()
    {
        QFETCH(bool, force);
        QFETCH(bool, silent);
        QFETCH(bool, dialogForDragged);
        QFETCH(bool, noDialogOnTagsKnown);
        QFETCH(int, ks);
        QFETCH(bool, dialog);
        QCOMPARE(takeOverNeedsDialog(force, silent, dialogForDragged, noDialogOnTagsKnown, ks), dialog);
    }

    // In "sm" commands, names match in any letter case. filtertab "Props" gives 2 and "extTags"
    // gives 0. A tags attribute, even an empty one, sets tagsGiven. quickFilter "created" gives 2
    // and also sets the tab to 2, and absent values stay -1.
    void showMainCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("tagsGiven");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<int>("quick");
        QTest::newRow("props") << u"<sm  filtertab=\"Props\" />"_s << 2 << false << QString() << -1;
        QTest::newRow("home") << u"<sm  tags=\"\"/>"_s << 0 << true << QString() << -1;
        QTest::newRow("tags") << u"<SM Tags=\"news+sport\" FilterTab=\"extTags\"/>"_s << 0 << true << u"news+sport"_s
                              << -1;
        QTest::newRow("created") << u"<sm quickFilter=\"created\"/>"_s << 2 << false << QString() << 2;
        QTest::newRow("plain") << u"<sm/>"_s << -1 << false << QString() << -1;
    }
    void showMainCommand()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(bool, tagsGiven);
        QFETCH(QString, tags);
        QFETCH(int, quick);
        TShowMainRequest r;
        QCOMPARE(parseShowMainCommand(command, r), TTakeOverParse::Ok);
        QCOMPARE(r.filterTab, tab);
        QCOMPARE(r.tagsGiven, tagsGiven);
        QCOMPARE(r.tags, tags);
        QCOMPARE(r.quickFilter, quick);
        // An unterminated value makes the whole command Malformed.
        QCOMPARE(parseShowMainCommand(u"<sm tags=\"x"_s, r), TTakeOverParse::Malformed);
    }
};

QTEST_GUILESS_MAIN(tst_zbtTakeOver)
#include "tst_zbtTakeOver.moc"
