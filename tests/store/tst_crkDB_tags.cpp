// Tag counters, orderings, common and associated tags, section titles.
#include "zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The update cycle's store part: tag filter, bookmark filter, counters.
void runCycle(TDM &dm)
{
    TFilterCycleOptions o;
    // recountTotals makes the cycle fill in totalCount as well.
    o.recountTotals = true;
    dm.runFilterCycle(o);
}

QStringList titles(const TDM &dm, const TIdList &ids)
{
    QStringList out;
    for (TId t : ids)
        out << (t < 0 ? u"-"_s : QString()) + dm.KW(std::abs(t)).title;
    return out;
}
} // namespace

class tst_crkDB_tags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void counters()
    {
        FakeClock clock;
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        // The bin tag is fetched by this call, and the bookmarks below that carry it sit in the
        // bin.
        const TId bin = dm.getKWrecBinID();
        sb.bm(u"http://1/"_s, {u"a"_s});
        sb.bm(u"http://2/"_s, {u"a"_s});
        sb.bm(u"http://3/"_s, {u"a"_s, u"b"_s});
        dm.newBM(kNoId, dm.newKS({t[1], bin}), {}, u"http://4/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, dm.newKS({t[3], bin}), {}, u"http://5/"_s, {}, 0, 0, 0, 0);
        sb.bm(u"http://6/"_s);

        runCycle(dm);
        auto counts = [&](TId id) {
            const TKWarrayData &k = dm.KW(id);
            // The four counters, in this order: used, filtered, recycle bin, total.
            return QList<int> {k.usedCount, k.filteredCount, k.recBinCount, k.totalCount};
        };
        // a is on three bookmarks outside the bin, and all three pass the empty filter.
        QCOMPARE(counts(t[0]), (QList<int> {3, 3, 0, 3}));
        // b is on one bookmark outside the bin and one inside it.
        QCOMPARE(counts(t[1]), (QList<int> {1, 1, 1, 1}));
        QCOMPARE(counts(t[2]), (QList<int> {0, 0, 0, 0}));
        // d is only on a bin bookmark, so only its bin counter is 1.
        QCOMPARE(counts(t[3]), (QList<int> {0, 0, 1, 0}));
        // The bin tag counts both bin bookmarks, in its bin counter only.
        QCOMPARE(counts(bin), (QList<int> {0, 0, 2, 0}));
        QCOMPARE(dm.getAnzahlNotAssignedKWs(), 1); // c; the bin keeps d assigned at home

        dm.setTagAsFilterTag(t[0], true, TFilterGroup::And, -1);
        runCycle(dm);
        QCOMPARE(counts(t[0]), (QList<int> {3, 3, 0, 3}));
        // With a as filter tag, b's bin counter drops to 0. The bin bookmark of b lacks a.
        QCOMPARE(counts(t[1]), (QList<int> {1, 1, 0, 1}));
        QCOMPARE(dm.getAnzahlNotAssignedKWs(), 3); // c, d and the bin tag outside home

        dm.setAktFilterSet(dm.emptyTagSet, true);
        runCycle(dm);
        // With the filter cleared, deletion removes c, which no bookmark carries. d survives
        // through its bin bookmark.
        dm.deleteNotAssignedKWs();
        QVERIFY(!dm.checkKWinKWs(t[2]));
        QVERIFY(dm.checkKWinKWs(t[3]));
    }

    void emptyKeysetDeletedAndRevived()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId b = sb.bm(u"http://1/"_s, {u"x"_s, u"y"_s});
        sb.bm(u"http://2/"_s, {u"z"_s});
        const TId ks = dm.BM(b).keysetID;
        // The bookmark is moved to an empty keyset by a direct write, leaving its old keyset
        // unused.
        dm.BMw(b).keysetID = dm.newKS({});
        runCycle(dm);
        // The cycle removes the unused keyset and takes it out of tag 1's keyset row.
        QVERIFY(!dm.checkKSinKSs(ks));
        QVERIFY(!dm.tagKeysetsRow(1).contains(ks));
        // Tags given in another order still give the old keyset id.
        QCOMPARE(dm.newKS({2, 1}), ks); // the same tags later revive it
        QVERIFY(dm.checkKSinKSs(ks));
        QVERIFY(dm.tagKeysetsRow(1).contains(ks));
    }

    void a2zOrder()
    {
        TDM dm;
        StoreBuilder sb(dm);
        for (const QString &t : {u"Website"_s, u"Zebra"_s, u"éclair"_s, u"apple"_s, u"Web"_s, u"f1"_s, u"f2"_s, u"f3"_s,
                 u"Work"_s, u"work"_s, u"3D"_s})
            dm.newKW(t, false, false, 0, 0, 0, {});
        // Tags get ids 1 to 11 in creation order, so the two case twins are ids 9 and 10.
        QCOMPARE(dm.KW(9).title, u"Work"_s);
        QCOMPARE(dm.KW(10).title, u"work"_s);
        dm.buildArrayKWsA2Z();
        // Case twins by the text of their ids: "10" before "9".
        QCOMPARE(titles(dm, dm.tagsA2Z),
            (QStringList {u"3D"_s, u"apple"_s, u"éclair"_s, u"f1"_s, u"f2"_s, u"f3"_s, u"Web"_s, u"Website"_s,
                u"work"_s, u"Work"_s, u"Zebra"_s}));
        TIdList some {2, 99, 5, 1, -3};
        dm.sortArrayKWsByKeywordA2Z(some);
        // Ids 2, 5 and 1 are Zebra, Web and Website. The unknown id 99 and the negative -3 are
        // dropped.
        QCOMPARE(titles(dm, some), (QStringList {u"Web"_s, u"Website"_s, u"Zebra"_s}));
        // The same order without a fresh A-to-Z build.
        dm.setKWtitle(5, u"Webs"_s);
        TIdList again {1, 5, 2};
        dm.sortArrayKWsByKeywordA2Z(again);
        // After renaming tag 5 to "Webs" with no rebuild, the sort uses the new title.
        QCOMPARE(titles(dm, again), (QStringList {u"Webs"_s, u"Website"_s, u"Zebra"_s}));
    }

    void firstLetterMenus()
    {
        FakeClock clock;
        TDM dm;
        StoreBuilder sb(dm);
        sb.bm(u"http://1/"_s, {u"Web"_s, u"apple"_s});
        sb.bm(u"http://2/"_s, {u"work"_s});
        sb.tag(u"Wiki"_s); // carried by nothing
        sb.tag(u"3D"_s);
        sb.tag(u"éclair"_s);
        dm.getKWrecBinID(); // "Recycle Bin"
        sb.tag(u"Rome"_s);
        runCycle(dm);
        // Marks Web and apple, the tags of bookmark 1's keyset, as common. The next calls read
        // that flag.
        dm.getKSsCommonKWs({dm.BM(1).keysetID});

        // Matching is case-insensitive for the letter. With these flags, the minus falls on Wiki,
        // which no bookmark carries.
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetter(u'w', 0, true, false)),
            (QStringList {u"Web"_s, u"-Wiki"_s, u"work"_s}));
        // Swapping the two flags moves the minus from Wiki to Web, the common tag.
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetter(u'W', 0, false, true)),
            (QStringList {u"-Web"_s, u"Wiki"_s, u"work"_s}));
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetter(u'r', 0, true, false)), QStringList {u"-Rome"_s});
        // The second argument set to 1 brings in the bin tag, which 0 leaves out.
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetter(u'r', 1, true, false)),
            (QStringList {u"Recycle Bin"_s, u"-Rome"_s}));
        // Lists tags whose first letter is not in the string. The upper-case letters still exclude
        // apple and work, so the test ignores case.
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetterReste(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, 0, true, false)),
            (QStringList {u"-3D"_s, u"-éclair"_s}));
        // With 'r' missing from the string and the bin tag allowed, Recycle Bin and Rome join 3D
        // and éclair.
        QCOMPARE(titles(dm, dm.getSortedKWsByFirstLetterReste(u"abcdefghijklmnopqstuvwxyz"_s, 1, true, false)),
            (QStringList {u"-3D"_s, u"-éclair"_s, u"-Recycle Bin"_s, u"-Rome"_s}));
        QCOMPARE(titles(dm, dm.getSortedTopKWsByA2Z(true)), QStringList {u"Recycle Bin"_s});
        QVERIFY(dm.getSortedTopKWsByA2Z(false).isEmpty());
    }

    void assignDateOrder()
    {
        TDM dm;
        const TId a = dm.newKW(u"a"_s, false, false, 0, 0, 45000.5, {});
        const TId b = dm.newKW(u"b"_s, false, false, 0, 0, 0, {});
        const TId c = dm.newKW(u"c"_s, false, false, 0, 0, 45100, {});
        dm.newKW(u"bin"_s, true, true, 0, 0, 46000, {});
        // Tags are ordered by assign date, newest first. b, with date 0, is last. The bin tag is
        // not listed despite its latest date.
        QCOMPARE(dm.getSortedKWsByAssignDate(10), (TIdList {c, a, b}));
        // The argument caps the number of tags returned.
        QCOMPARE(dm.getSortedKWsByAssignDate(2), (TIdList {c, a}));
        // Equal dates: the larger id text first ("9" after "10" as text, so 9 comes first).
        TDM eq;
        for (int i = 1; i <= 10; ++i)
            eq.newKW(u"t%1"_s.arg(i), false, false, 0, 0, i == 9 || i == 10 ? 45000 : 1000, {});
        QCOMPARE(eq.getSortedKWsByAssignDate(2), (TIdList {9, 10}));
    }

    void associatedTags()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        const TId bin = dm.getKWrecBinID();
        sb.bm(u"http://1/"_s, {u"a"_s, u"b"_s});
        sb.bm(u"http://2/"_s, {u"a"_s, u"b"_s, u"c"_s});
        sb.bm(u"http://3/"_s, {u"c"_s, u"d"_s});
        dm.newBM(kNoId, dm.newKS({t[0], t[3], bin}), {}, u"http://4/"_s, {}, 0, 0, 0, 0); // in the bin
        dm.newKS({t[0], t[3]}); // no bookmarks
        runCycle(dm);
        TIdList raw = dm.getTagsAssocToTags({t[0]}, false);
        std::sort(raw.begin(), raw.end());
        // One entry per keyset that holds a and has bookmarks outside the bin: {a,b} gives b,
        // {a,b,c} gives b and c. The list is sorted because the call's own order is not checked.
        QCOMPARE(raw, (TIdList {t[1], t[1], t[2]}));
        // Only {a,b,c} holds both a and b, so c is the sole fully associated tag.
        QCOMPARE(titles(dm, dm.getSortedKWsFullyAssoc({t[0], t[1]}, false)), QStringList {u"c"_s});
        TIdList one;
        // c shares keysets with a and b, and with d. The call returns that count and fills `one`
        // in title order.
        QCOMPARE(dm.getSortedTagsAssocToSingleTag(t[2], false, one), 3);
        QCOMPARE(titles(dm, one), (QStringList {u"a"_s, u"b"_s, u"d"_s}));
        // a and d meet only in the bin keyset and the keyset without bookmarks, so the result is
        // empty.
        QVERIFY(dm.getSortedKWsFullyAssoc({t[0], t[3]}, true).isEmpty());
    }

    void commonTags()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"c"_s});
        const TId k1 = dm.newKS({t[0], t[1]});
        const TId k2 = dm.newKS({t[0], t[1], t[2]});
        const TId k3 = dm.newKS({t[2]});
        QVERIFY(dm.getKSsCommonKWs({}).isEmpty());
        QVERIFY(dm.getKSsCommonKWs({1, k1}).isEmpty());
        // A single keyset gives all of its tags.
        QCOMPARE(dm.getKSsCommonKWs({k2}), (TIdList {t[0], t[1], t[2]}));
        QCOMPARE(dm.getKSsCommonKWs({k1, k2}), (TIdList {t[0], t[1]}));
        // The call also sets each tag's common flag: a is common to k1 and k2, c is not.
        QVERIFY(dm.KW(t[0]).common && !dm.KW(t[2]).common);
        QVERIFY(dm.getKSsCommonKWs({k1, k3}).isEmpty());
        // A later call clears the flags of tags that are no longer common.
        QVERIFY(!dm.KW(t[0]).common);

        // Tags of two selected keysets into the assign set: not common means partly.
        dm.getKSsCommonKWs({k1, k3});
        QCOMPARE(dm.TagsOfKSsToAktAssignTZS({k1, k3}), 2);
        QCOMPARE(dm.currentAssignSet.rows.size(), 3);
        // k1 and k3 share no tag, so every row of the assign set is marked partly.
        QVERIFY(std::all_of(dm.currentAssignSet.rows.begin(), dm.currentAssignSet.rows.end(),
            [](const TfilterZeile &z) { return z.partly; }));
        dm.getKSsCommonKWs({k1, k2});
        dm.TagsOfKSsToAktAssignTZS({k1, k2});
        QCOMPARE(dm.currentAssignSet.rows.first().tags, TIdList {t[2]}); // partly rows first
        QVERIFY(dm.currentAssignSet.rows.first().partly);
        QVERIFY(!dm.currentAssignSet.rows.last().partly);
        // Replaces the assign set with one row per given tag, in sorted order: t[0] comes first
        // although t[1] was given first.
        dm.TagsToAktAssignTZS({t[1], t[0]});
        QCOMPARE(dm.currentAssignSet.rows.size(), 2);
        QCOMPARE(dm.currentAssignSet.rows[0].tags, TIdList {t[0]});

        TIdList ksOut;
        dm.newBM(kNoId, k2, {}, u"http://1/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, k1, {}, u"http://2/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, k2, {}, u"http://3/"_s, {}, 0, 0, 0, 0);
        for (TId b : {1, 2, 3})
            dm.BMw(b).isSelected = true;
        QCOMPARE(dm.getKSsOfDBselectedBMs(ksOut), 2);
        // Each keyset appears once, in the order of the first selected bookmark on it: bookmark 1
        // is on k2.
        QCOMPARE(ksOut, (TIdList {k2, k1}));
    }

    void sectionTitles()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId bin = dm.getKWrecBinID();
        // B and A are created with the second argument true, which places them in the title's top
        // part below. c goes to the rest.
        const TId b = dm.newKW(u"B"_s, true, false, 0, 0, 0, {});
        const TId a = dm.newKW(u"A"_s, true, false, 0, 0, 0, {});
        const TId c = sb.tag(u"c"_s);
        const TId binKS = dm.newKS({bin});
        const TId abc = dm.newKS({a, b, c});
        dm.newBM(kNoId, abc, {}, u"http://1/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, abc, u"zz"_s, u"http://2/"_s, {}, 0, 0, 0, 0);
        dm.newBM(kNoId, binKS, {}, u"http://3/"_s, {}, 0, 0, 0, 0);
        dm.buildSecTitel(binKS);
        // A bin keyset's top title is "Recycle Bin " with a trailing blank, and its rest is empty.
        QCOMPARE(dm.KS(binKS).secTitleTop, u"Recycle Bin "_s);
        QCOMPARE(dm.KS(binKS).secTitleRest, QString());

        dm.setTagAsFilterTag(a, true, TFilterGroup::And, -1);
        dm.searchState.filterText = u"zz"_s;
        dm.FilterText2List();
        runCycle(dm);
        dm.buildSecTitel(abc);
        // Top tags are joined by " + " in title order, each followed by a blank. The rest starts
        // with "+ ".
        QCOMPARE(dm.KS(abc).secTitleTop, u"A + B "_s);
        QCOMPARE(dm.KS(abc).secTitleRest, u"+ c "_s);
        // The unfiltered top drops the filter tag A, leaving "+ B ".
        QCOMPARE(dm.KS(abc).secTitleTopUnfiltered, u"+ B "_s);
        QCOMPARE(dm.KS(abc).secTitleRestUnfiltered, u"+ c "_s);
        // Only the bookmark titled "zz" matches the text, so one of the keyset's two bookmarks is
        // shown.
        QCOMPARE(dm.KS(abc).secTitleCount, u"(1 of 2)"_s);
    }
};

QTEST_GUILESS_MAIN(tst_crkDB_tags)
#include "tst_crkDB_tags.moc"
