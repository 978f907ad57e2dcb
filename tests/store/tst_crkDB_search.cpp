// Filter engine: search text, text and date tests, the bookmark runs, same-domain and Properties
// searches, and the case-folded text cache.
#include "zbtTestSupport.h"

#include "base/zbtAddress.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Picks which of the four searchable areas setSearch switches on. All four default to on, so `{}`
// searches everywhere.
struct Areas
{
    bool descr = true, url = true, comment = true, tags = true;
};

// Writes the areas, the words-only flags and the text into searchState, then runs FilterText2List.
// The split reads filterText and the words-only state, so it must come last.
void setSearch(TDM &dm, const QString &text, bool wordsOnly = false, Areas a = {})
{
    TSearchState &s = dm.searchState;
    s.searchInDescr = a.descr;
    s.searchInURL = a.url;
    s.searchInComment = a.comment;
    s.searchInTags = a.tags;
    // Both the checked box and the effective flag get the same value, so no earlier star rule is
    // in force when the text is split.
    s.wordsOnlyChecked = s.wordsOnly = wordsOnly;
    s.filterText = text;
    dm.FilterText2List();
}

// The matching done the slow way: fold both sides on every test.
bool referenceMatch(const QString &text, const QString &word, bool wordsOnly)
{
    // An empty word never matches here. The cache-test loop skips empty words anyway.
    if (word.isEmpty())
        return false;
    const QString t = text.toCaseFolded();
    // Only the first occurrence is looked at, as the engine does (see the "only first occurrence
    // is checked" row).
    const qsizetype p = t.indexOf(word.toCaseFolded());
    if (p < 0)
        return false;
    // Position 0 always counts as a word start.
    if (!wordsOnly || p == 0)
        return true;
    // If the two units before the hit form a surrogate pair, they are joined into one code point.
    // Example: for "𐐀ab" and word "ab", p is 2, and the pair at 0..1 is tested as a whole.
    const uint c = p >= 2 && t[p - 1].isLowSurrogate() && t[p - 2].isHighSurrogate()
        ? QChar::surrogateToUcs4(t[p - 2], t[p - 1])
        : t[p - 1].unicode();
    // Only blanks and punctuation open a word. A symbol such as '+' does neither.
    return QChar::isSpace(c) || QChar::isPunct(c);
}

// Runs the three filter passes in order: keysets by the filter set, then bookmarks, then keyset
// flags and counters from the bookmark result. It returns the bookmark count that filterDBarrayBMs
// reports. withDates decides whether the date filter is applied.
int runMain(TDM &dm, bool withDates = false)
{
    dm.filterDBarrayKSsByFilterSet();
    const int n = dm.filterDBarrayBMs(withDates);
    dm.filterKSsAfterBMfilter();
    return n;
}
} // namespace

class tst_crkDB_search : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pattern matches any message, so any warning during a test fails it.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // ---- FilterText2List ----

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked"); // ChkBx_WordsOnly before
        QTest::addColumn<bool>("offByStars"); // the rule had switched it off before
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<bool>>("after"); // wordsOnly, checked, enabled, offByStars
        // Each expected list holds, in order: wordsOnly, checked, enabled, offByStars.
        const QList<bool> plainOff {false, false, true, false};
        const QList<bool> plainOn {true, true, true, false};
        const QList<bool> starsOff {false, false, false, true};
        // Blanks and '+' both split. Leading, trailing and repeated separators give no empty
        // words.
        QTest::newRow("blanks and plus") << u" foo+bar  baz+"_s << false << false
                                         << QStringList {u"foo"_s, u"bar"_s, u"baz"_s} << plainOff;
        QTest::newRow("words only kept") << u"foo"_s << true << false << QStringList {u"foo"_s} << plainOn;
        // A leading quote makes the rest one phrase, with its blank kept.
        QTest::newRow("phrase with leading quote")
            << u"\"foo bar"_s << false << false << QStringList {u"foo bar"_s} << plainOff;
        QTest::newRow("closing quote is part of the phrase")
            << u"\"foo bar\""_s << false << false << QStringList {u"foo bar\""_s} << plainOff;
        // A lone quote yields one empty word, not an empty list.
        QTest::newRow("lone quote") << u"\""_s << false << false << QStringList {u""_s} << plainOff;
        QTest::newRow("tab is no separator") << u"a\tb"_s << false << false << QStringList {u"a\tb"_s} << plainOff;
        // A "**" pair is taken out of the word. Because words only was checked, the pair unchecks
        // it and disables the box.
        QTest::newRow("stars switch words only off")
            << u"ab** c"_s << true << false << QStringList {u"ab"_s, u"c"_s} << starsOff;
        // Stars are removed in pairs: "***" leaves one star, so "a***b" becomes "a*b".
        QTest::newRow("stars removed pairwise") << u"a***b"_s << true << false << QStringList {u"a*b"_s} << starsOff;
        // With words only unchecked, the stars stay in the word and the flags keep their plain
        // state.
        QTest::newRow("stars without words only") << u"ab**"_s << false << false << QStringList {u"ab**"_s} << plainOff;
        QTest::newRow("stars still there") << u"x**"_s << false << true << QStringList {u"x"_s} << starsOff;
        // Once the text has no stars, a box that stars had switched off is checked and enabled
        // again.
        QTest::newRow("stars gone: checked again") << u"x"_s << false << true << QStringList {u"x"_s} << plainOn;
        // Empty text yields no words and leaves all four flags untouched.
        QTest::newRow("empty text changes nothing") << u""_s << false << true << QStringList {} << starsOff;
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        QFETCH(bool, offByStars);
        QFETCH(QStringList, words);
        QFETCH(QList<bool>, after);
        TDM dm;
        TSearchState &s = dm.searchState;
        s.wordsOnlyChecked = checked;
        // The effective flag is on only if the box is checked and stars have not switched it off.
        s.wordsOnly = checked && !offByStars;
        s.wordsOnlyOffByStars = offByStars;
        s.wordsOnlyEnabled = !offByStars;
        // The stale entry shows that the word list is replaced, not appended to.
        s.words = {u"stale"_s};
        s.filterText = text;
        dm.FilterText2List();
        QCOMPARE(s.words, words);
        QCOMPARE((QList<bool> {s.wordsOnly, s.wordsOnlyChecked, s.wordsOnlyEnabled, s.wordsOnlyOffByStars}), after);
    }

    // ---- checkBMtexts ----

    void textMatch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("wordsOnly");
        QTest::addColumn<bool>("match");
        QTest::newRow("substring") << u"Foobar"_s << u"OBA"_s << false << true;
        QTest::newRow("no occurrence") << u"Foobar"_s << u"baz"_s << false << false;
        // The first "ab" is inside "cab" and fails the word-start rule. The second "ab", after the
        // blank, is never tried.
        QTest::newRow("only first occurrence is checked") << u"cab ab"_s << u"ab"_s << true << false;
        QTest::newRow("word start after blank") << u"ab cab"_s << u"cab"_s << true << true;
        QTest::newRow("word start at text start") << u"abc"_s << u"ab"_s << true << true;
        QTest::newRow("after punctuation") << u"x-ab"_s << u"ab"_s << true << true;
        // '+' is a math symbol, not punctuation, so "ab" after it is no word start.
        QTest::newRow("after a symbol is no word start") << u"x+ab"_s << u"ab"_s << true << false;
        QTest::newRow("inside a word") << u"xab"_s << u"ab"_s << true << false;
        // Each word must be found: "gamma" is missing, so the bookmark fails.
        QTest::newRow("every word must match") << u"alpha beta"_s << u"beta gamma"_s << false << false;
        QTest::newRow("all words match") << u"alpha beta"_s << u"beta+alpha"_s << false << true;
        QTest::newRow("umlauts fold") << u"ÄPFEL"_s << u"äpf"_s << false << true;
        QTest::newRow("greek") << u"ΣΟΦΙΑ"_s << u"σοφ"_s << false << true;
        QTest::newRow("phrase with blank") << u"one two three"_s << u"\"two thr"_s << false << true;
        QTest::newRow("phrase order matters") << u"one two three"_s << u"\"three two"_s << false << false;
        // The closing quote stays in the phrase. "one two\"" is not in the text, so nothing
        // matches.
        QTest::newRow("phrase with closing quote") << u"one two"_s << u"\"one two\""_s << false << false;
        QTest::newRow("lone quote finds nothing") << u"a\"b"_s << u"\""_s << false << false;
        // The star pair turns words only off, so "ab" inside "cab" matches.
        QTest::newRow("stars ignore words only") << u"cab"_s << u"ab**"_s << true << true;
        // Blanks alone give no words, and with no words every bookmark passes.
        QTest::newRow("no words pass") << u"x"_s << u"   "_s << true << true;
    }
    void textMatch()
    {
        QFETCH(QString, title);
        QFETCH(QString, search);
        QFETCH(bool, wordsOnly);
        QFETCH(bool, match);
        TDM dm;
        const TId bm = dm.newBM(kNoId, dm.newKS({}), title, u"http://u"_s, {}, 0, 0, 0, 0);
        setSearch(dm, search, wordsOnly, {true, false, false, false});
        QCOMPARE(dm.checkBMtexts(bm), match);
        // No date filter is set, so the text-and-dates check gives the same result as the text
        // check.
        QCOMPARE(dm.checkBMtextDates(bm, true), match);
        // The store holds one bookmark, so the run counts 1 on a match and 0 otherwise.
        QCOMPARE(runMain(dm), match ? 1 : 0);
        QCOMPARE(dm.BM(bm).passesFilter, match);
    }

    void areas_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("areas"); // bits: 1 title, 2 url, 4 comment, 8 tags
        QTest::addColumn<bool>("match");
        QTest::newRow("title on") << u"gamma"_s << 1 << true;
        // 14 is 2+4+8: every area except the title.
        QTest::newRow("title off") << u"gamma"_s << 14 << false;
        QTest::newRow("url") << u"example"_s << 2 << true;
        QTest::newRow("url off") << u"example"_s << 13 << false;
        QTest::newRow("comment") << u"note"_s << 4 << true;
        QTest::newRow("comment off") << u"note"_s << 11 << false;
        QTest::newRow("tags") << u"recipes"_s << 8 << true;
        QTest::newRow("tags off") << u"recipes"_s << 7 << false;
        QTest::newRow("words in different areas") << u"gamma note recipes example"_s << 15 << true;
        // "note" exists only in the comment, which is off. Since all words must match, the
        // bookmark fails.
        QTest::newRow("one word in a switched-off area") << u"gamma note"_s << 1 << false;
        QTest::newRow("no area") << u"gamma"_s << 0 << false;
        // "cipes" is found inside "Recipes" because substring search is used here.
        QTest::newRow("tag word start") << u"cipes"_s << 8 << true; // wordsOnly off here
    }
    void areas()
    {
        QFETCH(QString, search);
        QFETCH(int, areas);
        QFETCH(bool, match);
        TDM dm;
        StoreBuilder sb(dm);
        const TId ks = dm.newKS(sb.tagIds({u"Recipes"_s, u"Kitchen"_s}));
        const TId bm = dm.newBM(kNoId, ks, u"Gamma ray"_s, u"http://www.example.com/"_s, u"A note"_s, 0, 0, 0, 0);
        // A second bookmark that matches none of the words, so the run has a bookmark that must
        // not pass.
        dm.newBM(kNoId, dm.newKS({}), u"other"_s, u"http://other"_s, {}, 0, 0, 0, 0);
        // Each bit of `areas` turns on one area, in the order title, url, comment, tags.
        setSearch(dm, search, false, {bool(areas & 1), bool(areas & 2), bool(areas & 4), bool(areas & 8)});
        QCOMPARE(dm.checkBMtexts(bm), match);
        // The run (with its per-keyset tag hits) agrees with the single test.
        runMain(dm);
        QCOMPARE(dm.BM(bm).passesFilter, match);
    }

    // ---- the text cache gives the uncached result ----

    void cacheEqualsFoldingBothSides()
    {
        // Random texts over an alphabet with case pairs, separators, surrogates and special foldings.
        const QList<char32_t> alphabet {U'a', U'B', U'c', U'A', U'b', U' ', U'-', U'+', U'.', U'ß', U'Σ', U'σ', U'ς',
            U'İ', U'i', U'I', U'ı', U'Ä', U'ä', U'𐐀', U'𐐨', U'ﬀ', U'F', U'f', U'\u00a0', U'\u3000', U'Å', U'å'};
        // A fixed seed makes every run draw the same texts and words.
        QRandomGenerator rng(4711);
        auto randomText = [&](int maxLen) {
            QString s;
            // Lengths run from 0 to maxLen inclusive, so empty titles also occur.
            const int n = int(rng.bounded(maxLen + 1));
            for (int i = 0; i < n; ++i)
                s += QString::fromUcs4(&alphabet[qsizetype(rng.bounded(int(alphabet.size())))], 1);
            return s;
        };
        TDM dm;
        QList<TId> bms;
        // 300 bookmarks: odd ones get titles of up to 12 code points, even ones up to 40.
        for (int i = 0; i < 300; ++i)
            bms << dm.newBM(
                kNoId, dm.newKS({}), randomText(i % 2 ? 12 : 40), u"u"_s + QString::number(i), {}, 0, 0, 0, 0);
        int matches = 0;
        for (int round = 0; round < 200; ++round) {
            // Three rounds out of four draw words of up to 3 code points; the fourth draws up to
            // 9.
            const QString word = randomText(round % 4 ? 3 : 9);
            // Skips words the parser would split at a blank or '+', treat as a phrase, or drop as
            // empty. This leaves exactly one word in the list.
            if (word.contains(u' ') || word.contains(u'+') || word.isEmpty() || word.startsWith(u'"'))
                continue;
            for (bool wordsOnly : {false, true}) {
                setSearch(dm, word, wordsOnly, {true, false, false, false});
                runMain(dm);
                for (TId bm : std::as_const(bms)) {
                    // The reference gets the parsed word from searchState, not the raw text, so
                    // both sides test the same string.
                    const bool expected = referenceMatch(dm.BM(bm).title, dm.searchState.words.value(0), wordsOnly);
                    QCOMPARE(dm.BM(bm).passesFilter, expected);
                    matches += expected ? 1 : 0;
                }
            }
        }
        QVERIFY(matches > 100); // the check is not vacuous
    }

    void findsEveryPosition()
    {
        // The vectorised search checks blocks of eight starts and an overlapping last block: try every start.
        const QString word5 = u"bcdef"_s;
        // Word lengths run from 1 to 5, all starting with 'b', which never occurs in the 'a'
        // background.
        for (int n = 1; n <= 5; ++n) {
            const QString word = word5.left(n);
            // Text lengths up to 40 cover several blocks of eight plus every possible tail length.
            for (int len = n; len <= 40; ++len) {
                QVERIFY(!TDM::matchFoldedWord(QString(len, u'a'), word, false));
                for (int p = 0; p + n <= len; ++p) {
                    QString text(len, u'a');
                    // A decoy before p with the first and the last character of the word but not the middle.
                    if (n >= 3 && p >= n) {
                        // Example for n=3, p=5: index 2 becomes 'b' and index 4 becomes 'd', while
                        // index 3 stays 'a'. The decoy reads "bad" and must not be taken for
                        // "bcd".
                        text[p - n] = word[0];
                        text[p - 1] = word[n - 1];
                    }
                    text.replace(p, n, word);
                    QVERIFY2(TDM::matchFoldedWord(text, word, false), qPrintable(text + u" / "_s + word));
                    // Letters only around it: a word start only at the beginning.
                    QCOMPARE(TDM::matchFoldedWord(text, word, true), p == 0);
                    // Overwriting the word's last character breaks this occurrence. indexOf then
                    // gives the expected result, including the case where n is 1 and the word is
                    // gone entirely.
                    text[p + n - 1] = u'z';
                    QCOMPARE(TDM::matchFoldedWord(text, word, false), text.indexOf(word) >= 0);
                }
            }
        }
    }

    void cacheFollowsChanges()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId tag = sb.tag(u"Alpha"_s);
        const TId bm = dm.newBM(kNoId, dm.newKS({tag}), u"Title"_s, u"http://x"_s, u"Comment"_s, 0, 0, 0, 0);
        // The cache is built before any edit, so each later pass shows whether an edit reached it.
        dm.prepareTextCache();
        // Searches all four areas with words only off, runs the filter, and reports whether this
        // one bookmark passed.
        auto passes = [&](const QString &text) {
            setSearch(dm, text);
            runMain(dm);
            return dm.BM(bm).passesFilter;
        };
        QVERIFY(passes(u"title"_s));
        dm.setBMtitle(bm, u"Renamed"_s);
        QVERIFY(!passes(u"title"_s));
        QVERIFY(passes(u"renamed"_s));
        // A write straight into the record is seen too.
        dm.BMw(bm).title = u"Direct"_s;
        QVERIFY(passes(u"direct"_s));
        // Changing a single character in place must also reach the cache.
        dm.BMw(bm).title[0] = u'X';
        QVERIFY(passes(u"xirect"_s));
        QVERIFY(!passes(u"direct"_s));
        dm.setBMcomment(bm, u"Remark"_s);
        QVERIFY(passes(u"remark"_s));
        QVERIFY(!passes(u"comment"_s));
        // The URL is stored in capitals. The lower-case search still finds it through case
        // folding.
        dm.setBMurl(bm, u"http://NEW.example"_s);
        QVERIFY(passes(u"new.ex"_s));
        TBMpropsData p;
        p.BMid = bm;
        p.newDescr = u"Props"_s;
        p.newURL = u"http://props"_s;
        p.newKSid = dm.BM(bm).keysetID;
        // Only the title, URL and keyset are set on p. After the call "remark" no longer matches,
        // so the comment is replaced as well.
        dm.setBMdata(p);
        QVERIFY(passes(u"props"_s));
        QVERIFY(!passes(u"remark"_s));
        QVERIFY(passes(u"alpha"_s));
        // The bookmark's tag text comes from the tag record through its keyset, so renaming the
        // tag changes what matches.
        dm.setKWtitle(tag, u"Beta"_s);
        QVERIFY(!passes(u"alpha"_s));
        QVERIFY(passes(u"beta"_s));
        dm.KWw(tag).title = u"Gamma"_s;
        QVERIFY(passes(u"gamma"_s));
        // Tag change of the bookmark.
        const TId other = sb.tag(u"Delta"_s);
        // Writing a new keyset id into the record swaps the tag words seen by the search.
        dm.BMw(bm).keysetID = dm.newKS({other});
        QVERIFY(passes(u"delta"_s));
        QVERIFY(!passes(u"gamma"_s));
        // After the store is cleared, ids start again. The new bookmark reuses the old id, and the
        // cache must not return the old text for it.
        dm.DatenTabulaRasa();
        const TId fresh = dm.newBM(kNoId, dm.newKS({}), u"Fresh"_s, u"http://f"_s, {}, 0, 0, 0, 0);
        QCOMPARE(fresh, bm);
        QVERIFY(passes(u"fresh"_s));
    }

    // ---- checkBMdates ----

    void dates_data()
    {
        QTest::addColumn<bool>("on");
        // kind selects which date of the bookmark is compared: 0 created, 1 imported, 2 visited.
        // Other values are unknown.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("pass");
        // Bookmark: created 100.5, imported 0, visited 200.
        QTest::newRow("off") << false << 0 << false << 1000.0 << true;
        QTest::newRow("created after") << true << 0 << false << 100.0 << true;
        // The limit is inclusive: a date equal to the limit passes.
        QTest::newRow("created equal to the limit") << true << 0 << false << 100.5 << true;
        QTest::newRow("created before") << true << 0 << false << 100.6 << false;
        QTest::newRow("created before, not") << true << 0 << true << 100.6 << true;
        // Inverting turns the inclusive test into a strict "before", so equality now fails.
        QTest::newRow("created equal, not") << true << 0 << true << 100.5 << false;
        // An import date of 0 counts as missing and fails even against a limit of 1.0.
        QTest::newRow("no import date") << true << 1 << false << 1.0 << false;
        QTest::newRow("no import date, not") << true << 1 << true << 1.0 << true;
        QTest::newRow("visited") << true << 2 << false << 200.0 << true;
        // An unknown kind fails. Inverting it passes, as the -1 row shows.
        QTest::newRow("bad kind") << true << 3 << false << 0.0 << false;
        QTest::newRow("bad kind, not") << true << -1 << true << 0.0 << true;
    }
    void dates()
    {
        QFETCH(bool, on);
        QFETCH(int, kind);
        QFETCH(bool, invert);
        QFETCH(double, limit);
        QFETCH(bool, pass);
        TDM dm;
        const TId bm = dm.newBM(kNoId, dm.newKS({}), u"t"_s, u"u"_s, {}, 100.5, 0, 200, 1);
        TSearchState &s = dm.searchState;
        s.dateFilterOn = on;
        s.dateKind = kind;
        s.dateInvert = invert;
        s.dateLimit = limit;
        QCOMPARE(dm.checkBMdates(bm), pass);
        QCOMPARE(dm.checkBMtextDates(bm, true), pass);
        // With false, the date filter is not applied, so the bookmark always passes here.
        QVERIFY(dm.checkBMtextDates(bm, false));
        QCOMPARE(runMain(dm, true), pass ? 1 : 0);
        QCOMPARE(runMain(dm, false), 1); // outside the Properties tab dates do not count
    }

    // ---- filterDBarrayBMs counters and filterKSsAfterBMfilter ----

    void runCounters()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"x"_s, u"y"_s, u"z"_s});
        // The two true arguments make this the recycle-bin tag, which the runs below treat apart
        // from ordinary tags.
        const TId bin = dm.newKW(u"Bin"_s, true, true, 0, 0, 0, {});
        const TId kx = dm.newKS({t[0]});
        const TId kxy = dm.newKS({t[0], t[1]});
        const TId kz = dm.newKS({t[2]});
        const TId kbin = dm.newKS({t[0], bin});
        auto add = [&](TId ks, const QString &title) {
            return dm.newBM(kNoId, ks, title, u"http://"_s + title, {}, 0, 0, 0, 0);
        };
        add(kx, u"a1"_s);
        add(kx, u"b1"_s);
        add(kxy, u"a2"_s);
        add(kz, u"a3"_s);
        const TId inBin = add(kbin, u"a4"_s);
        const TId gone = add(kx, u"a5"_s);
        // The bookmark is made inactive but its passesFilter is forced to true, to show that a run
        // clears it.
        dm.setBMactive(gone, false);
        dm.BMw(gone).passesFilter = true;

        // Empty filter and text: everything outside the recycle bin.
        QCOMPARE(runMain(dm), 4);
        QVERIFY(!dm.BM(inBin).passesFilter);
        QVERIFY(!dm.BM(gone).passesFilter);
        // bmCount counts only a1 and b1. The inactive bookmark is not counted.
        QCOMPARE(dm.KS(kx).bmCount, 2);
        QCOMPARE(dm.KS(kbin).bmCount, 1);
        // The bin keyset counts its bookmark in bmCount, but none of it in filteredCount.
        QCOMPARE(dm.KS(kbin).filteredCount, 0);
        QVERIFY(!dm.KS(kbin).shownInList);

        // Filter x OR... : AND y with an OR pair gives assoc counts on keysets missing only the OR row.
        dm.setTagAsFilterTag(t[0], false, TFilterGroup::And, -1);
        // x is an AND tag, while y and z form one OR row.
        dm.setTagAsFilterTag(t[1], false, TFilterGroup::Or, -1);
        dm.setTagAsFilterTag(t[2], false, TFilterGroup::Or, -1);
        setSearch(dm, u"a"_s);
        // Text "a" rules out b1, and the tag filter leaves only the keyset {x, y}.
        QCOMPARE(runMain(dm), 1); // a2 in {x, y}
        QCOMPARE(dm.KS(kxy).filteredCount, 1);
        QCOMPARE(dm.KS(kxy).assocCount, 1);
        QCOMPARE(dm.KS(kx).filteredCount, 0);
        QCOMPARE(dm.KS(kx).assocCount, 1); // a1 (b1 fails the text)
        QCOMPARE(dm.KS(kx).bmCount, 2);
        // kx fails the tag filter because it lacks y and z, yet counts as associated and is not
        // shown.
        QVERIFY(!dm.KS(kx).passesTagFilter && dm.KS(kx).assocPass);
        QVERIFY(dm.KS(kxy).shownInList);
        QVERIFY(!dm.KS(kx).shownInList);
        QVERIFY(!dm.KS(kz).shownInList);
        // kz lacks the AND tag x, so none of its bookmarks count as associated.
        QCOMPARE(dm.KS(kz).assocCount, 0);

        // The recycle-bin view.
        dm.setAktFilterSet(dm.emptyTagSet, true);
        dm.setTagAsFilterTag(bin, false, TFilterGroup::And, -1);
        setSearch(dm, {});
        // With the bin tag as filter and no text, only the bin bookmark passes.
        QCOMPARE(runMain(dm), 1);
        QVERIFY(dm.BM(inBin).passesFilter);
    }

    // ---- same-domain search and the address splitter ----

    void splitAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::newRow("plain") << u"http://www.example.com/a?b"_s << u"www.example.com"_s << u"example.com"_s;
        // The domain is the last two labels of the host.
        QTest::newRow("four labels") << u"https://a.b.c.d/"_s << u"a.b.c.d"_s << u"c.d"_s;
        QTest::newRow("numeric host") << u"http://192.168.10.20:8080/x"_s << u"192.168.10.20"_s << u"10.20"_s;
        // A host without a dot gets a leading dot as its domain.
        QTest::newRow("no dot") << u"http://localhost/"_s << u"localhost"_s << u".localhost"_s;
        QTest::newRow("no scheme") << u"www.example.org/path"_s << u"www.example.org"_s << u"example.org"_s;
        // A file address, in any case, gives "file:" as both host and domain.
        QTest::newRow("file") << u"FILE:///C:/x.html"_s << u"file:"_s << u"file:"_s;
        // An empty address gives the host "(not found)" and an empty domain.
        QTest::newRow("nothing") << u""_s << u"(not found)"_s << u""_s;
        QTest::newRow("host in capitals") << u"http://WWW.Example.COM"_s << u"www.example.com"_s << u"example.com"_s;
    }
    void splitAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(QString, domain);
        const TAddressParts p = ::splitAddress(address);
        QCOMPARE(p.host, host);
        QCOMPARE(p.domain, domain);
    }

    void sameDomain()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId bin = dm.newKW(u"Bin"_s, true, true, 0, 0, 0, {});
        // self's URL is the address searched for below, so self must not count as its own hit.
        const TId self = sb.bm(u"http://www.example.com/"_s);
        const TId sameHost = sb.bm(u"http://WWW.example.com/other"_s);
        // The tag gives this bookmark its own keyset, which is checked after the search.
        const TId sameDomain = sb.bm(u"https://news.example.com/"_s, {u"t"_s});
        const TId otherDomain = sb.bm(u"http://www.example.org/"_s);
        const TId inBin = dm.newBM(kNoId, dm.newKS({bin}), u"b"_s, u"http://bin.example.com/"_s, {}, 0, 0, 0, 0);
        QString label = u"stale"_s;
        // false restricts the search to the same host. Only sameHost, whose host differs only in
        // case, counts. The label becomes the host.
        QCOMPARE(dm.filterBMsBySameDomain(u"http://www.example.com/"_s, false, label), 1);
        QCOMPARE(label, u"www.example.com"_s);
        QVERIFY(dm.BM(sameHost).sameDomainHit);
        QVERIFY(!dm.BM(self).sameDomainHit);
        QVERIFY(!dm.BM(sameDomain).sameDomainHit);
        // true widens the search to the domain: sameHost and news.example.com match. The bin
        // bookmark and example.org do not.
        QCOMPARE(dm.filterBMsBySameDomain(u"http://www.example.com/"_s, true, label), 2);
        QCOMPARE(label, u"example.com"_s);
        QVERIFY(dm.BM(sameDomain).sameDomainHit);
        QVERIFY(!dm.BM(otherDomain).sameDomainHit);
        QVERIFY(!dm.BM(inBin).sameDomainHit);
        const TId ks = dm.BM(sameDomain).keysetID;
        QVERIFY(dm.KS(ks).sameDomainHit);
        QCOMPARE(dm.KS(ks).filteredCount, 1);
        QCOMPARE(dm.KS(ks).bmCount, 1);
        // self, sameHost and otherDomain share the untagged keyset, so it counts 3.
        QCOMPARE(dm.KS(dm.BM(self).keysetID).bmCount, 3);
        // The bin bookmark is not counted in its keyset's bmCount.
        QCOMPARE(dm.KS(dm.BM(inBin).keysetID).bmCount, 0);
        // A changed address is split again.
        dm.setBMurl(otherDomain, u"http://shop.example.com"_s);
        // The new address of otherDomain is split again and now falls in example.com, so three
        // bookmarks match.
        QCOMPARE(dm.filterBMsBySameDomain(u"http://www.example.com/"_s, true, label), 3);
        // No other bookmark: the label stays empty.
        TDM empty;
        StoreBuilder(empty).bm(u"http://only.example/"_s);
        QCOMPARE(empty.filterBMsBySameDomain(u"http://only.example/"_s, true, label), 0);
        // With no other bookmark found, the stale label is reset to an empty string.
        QCOMPARE(label, QString());
    }

    // ---- search over all bookmarks of the Properties tab ----

    void propsSearch()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId bin = dm.newKW(u"Bin"_s, true, true, 0, 0, 0, {});
        const TId a = sb.bm(u"http://a"_s, {u"x"_s}, u"Find me"_s);
        const TId b = sb.bm(u"http://b"_s, {u"y"_s}, u"Not this"_s);
        const TId c = sb.bm(u"http://c"_s, {u"find"_s}, u"by tag"_s);
        const TId d = dm.newBM(kNoId, dm.newKS({bin}), u"find in bin"_s, u"http://d"_s, {}, 0, 0, 0, 0);
        dm.setTagAsFilterTag(sb.tag(u"y"_s), false, TFilterGroup::And, -1); // ignored by this search
        setSearch(dm, u"find"_s);
        // a and c match "find" (c through its tag). b fails the text, and d, although it matches,
        // is left out as a bin bookmark.
        QCOMPARE(dm.filterBMsForPropsDTF(), 2);
        QVERIFY(dm.BM(a).propsSearchHit);
        QVERIFY(!dm.BM(b).propsSearchHit);
        QVERIFY(dm.BM(c).propsSearchHit);
        QVERIFY(!dm.BM(d).propsSearchHit);
        QVERIFY(dm.KS(dm.BM(a).keysetID).propsSearchHit);
        // The keyset of a gets the hit flag and counts its one matching bookmark.
        QCOMPARE(dm.KS(dm.BM(a).keysetID).filteredCount, 1);
        QCOMPARE(dm.KS(dm.BM(b).keysetID).bmCount, 1);
        // The bin keyset keeps a bookmark count of 0 in this search.
        QCOMPARE(dm.KS(dm.BM(d).keysetID).bmCount, 0);
    }
};

QTEST_GUILESS_MAIN(tst_crkDB_search)
#include "tst_crkDB_search.moc"
