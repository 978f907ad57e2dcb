// The store's records, ids, keysets and lookups.
#include "zbtTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds a fresh TDM, mostly filled through StoreBuilder, and checks one area of the
// store's rules: keysets and their per-tag rows, id and slot bookkeeping, tag and URL lookup, the
// recycle-bin tag, imports, wiping, dates and counts past 16 bits. init makes any warning emitted
// during a test fail it. Keysets are deleted the way the counters do it: first
// resetDBarrayKSsWorkData, then setKSactive(false), and the revival and cell-reuse tests rely on
// that order.
class tst_crkDB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pattern matches every message, so any warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void keysetIds()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"c"_s});
        QCOMPARE(dm.getHighestAktivKSid(), 1); // none active yet
        // Gets 2 because id 1 is the empty keyset, which newKS returns for an empty list.
        QCOMPARE(dm.newKS({t[1]}), 2); // first non-empty list
        QCOMPARE(dm.newKS({}), 1);
        // Entries of -1 are dropped, so a list holding only -1 is the empty keyset.
        QCOMPARE(dm.newKS({-1, -1}), 1);
        // {c, a, c, -1} is normalised to {a, c}: sorted, deduplicated and without -1, so the next
        // line gets the same id.
        const TId ks = dm.newKS({t[2], t[0], t[2], -1});
        QCOMPARE(dm.newKS({t[0], t[2]}), ks);
        QCOMPARE(dm.getKWsOfKS(ks), (TIdList {t[0], t[2]}));
        QVERIFY(dm.checkKWinKS(t[2], ks));
        QVERIFY(!dm.checkKWinKS(t[1], ks));
        // The three are the empty keyset 1, {b} and {a, c}.
        QCOMPARE(dm.countActiveKSs(), 3);
        // A list whose prefix equals another's is a different keyset.
        QVERIFY(dm.newKS({t[0]}) != ks);
    }

    void rootKeysetOnDemand()
    {
        TDM dm;
        // On a fresh model keyset 1 is inactive until getKWsOfKS(1) creates it outside the recycle
        // bin, and an unknown id such as 7 just yields an empty list.
        QVERIFY(!dm.checkKSinKSs(1));
        QCOMPARE(dm.getKWsOfKS(1), TIdList {});
        QVERIFY(dm.checkKSinKSs(1));
        QVERIFY(!dm.KS(1).inRecBin);
        QCOMPARE(dm.getKWsOfKS(7), TIdList {});
    }

    void deletedKeysetIsRevived()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"x"_s});
        const TId ksA = dm.newKS({t[0]});
        const TId ksAX = dm.newKS({t[0], t[1]});
        const TId higher = dm.newKS({t[1]});
        // The deleted keyset lies below an active one, so its revival fills a hole.
        QVERIFY(ksAX < higher);
        // Delete the keyset as the counters do: work data reset, slot inactive.
        dm.resetDBarrayKSsWorkData(ksAX);
        dm.setKSactive(ksAX, false);
        // Resetting the work data removes the keyset from its tags' rows.
        QVERIFY(!dm.tagKeysetsRow(t[1]).contains(ksAX));
        // {x, a} normalises to {a, x}, so the old id comes back instead of a new slot.
        QCOMPARE(dm.newKS({t[1], t[0]}), ksAX);
        QVERIFY(dm.checkKSinKSs(ksAX));
        QVERIFY(dm.tagKeysetsRow(t[0]).contains(ksAX));
        // x already had a cell, and after the revival it holds ksAX exactly once.
        QCOMPARE(dm.tagKeysetsRow(t[1]).count(ksAX), 1);
        QVERIFY(dm.tagKeysetsRow(t[0]).contains(ksA));
    }

    void tagKeysetsReusesFreeCells()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s, u"c"_s});
        const TId k1 = dm.newKS({t[0]});
        const TId k2 = dm.newKS({t[0], t[1]});
        dm.resetDBarrayKSsWorkData(k1);
        dm.setKSactive(k1, false);
        const TIdList before = dm.tagKeysetsRow(t[0]);
        // The deleted keyset leaves a kNoId cell in a's row.
        QCOMPARE(before.count(kNoId), 1);
        const TId k3 = dm.newKS({t[0], t[2]});
        const TIdList after = dm.tagKeysetsRow(t[0]);
        // k3 takes that free cell, so the row does not grow.
        QCOMPARE(after.size(), before.size());
        QVERIFY(after.contains(k2));
        QVERIFY(after.contains(k3));
        QVERIFY(!after.contains(k1));
        QCOMPARE(dm.keysetTagsWidth(), 2);
    }

    void idAllocation()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId b1 = sb.bm(u"http://1/"_s);
        const TId b2 = sb.bm(u"http://2/"_s);
        const TId b3 = sb.bm(u"http://3/"_s);
        QCOMPARE((TIdList {b1, b2, b3}), (TIdList {1, 2, 3}));
        dm.setBMactive(b3, false);
        // Slot 3 was the highest and is reused.
        QCOMPARE(sb.bm(u"http://4/"_s), 3); // the highest slot is reused
        dm.setBMactive(b2, false);
        // Slot 2 stays a hole, and the new id is highest + 1 = 4.
        QCOMPARE(sb.bm(u"http://5/"_s), 4); // a lower one stays a hole
        QVERIFY(!dm.checkBMinBMs(2));
        QCOMPARE(dm.getHighestAktivBMid(), 4);
        QCOMPARE(dm.countActiveBMs(), 3);
        // Creating in an occupied slot writes nothing.
        QCOMPARE(dm.newBM(1, 1, u"other"_s, u"http://x/"_s, {}, 0, 0, 0, 0), 1);
        QCOMPARE(dm.BM(1).url, u"http://1/"_s);
        QCOMPARE(dm.locateURL(u"http://x/"_s), kNoId);
        // After the reset the length is 5, because it covers slots 0..4 with 4 the highest active
        // id.
        dm.resetLengthDBarrayBMs();
        QCOMPARE(dm.countBMslots(), 5);
    }

    // The same bookkeeping behind the three record arrays: active count, highest active id, length.
    void slotBookkeeping_data()
    {
        // The kind column chooses the array: 0 bookmarks, 1 tags, 2 keysets.
        QTest::addColumn<int>("kind");
        QTest::newRow("bookmarks") << 0;
        QTest::newRow("tags") << 1;
        QTest::newRow("keysets") << 2;
    }

    void slotBookkeeping()
    {
        QFETCH(int, kind);
        TDM dm;
        StoreBuilder sb(dm);
        const TId t1 = sb.tag(u"a"_s), t2 = sb.tag(u"b"_s), t3 = sb.tag(u"c"_s);
        TIdList ids;
        if (kind == 0)
            ids = {sb.bm(u"http://1/"_s), sb.bm(u"http://2/"_s), sb.bm(u"http://3/"_s)};
        else if (kind == 1)
            ids = {t1, t2, t3};
        else
            ids = {dm.newKS({t1}), dm.newKS({t2}), dm.newKS({t3})};
        auto setActive = [&](TId id, bool on) {
            if (kind == 0)
                dm.setBMactive(id, on);
            else if (kind == 1)
                dm.setKWactive(id, on);
            else
                dm.setKSactive(id, on);
        };
        auto state = [&]() -> QList<int> {
            if (kind == 0)
                return {dm.countActiveBMs(), dm.getHighestAktivBMid()};
            if (kind == 1)
                return {dm.countActiveKWs(), dm.getHighestAktivKWid()};
            return {dm.countActiveKSs(), dm.getHighestAktivKSid()};
        };
        const TId first = ids.first(), middle = ids.at(1), last = ids.last();
        // Taken as measured rather than fixed at 3, since creating the records may activate other
        // entries.
        const int before = state().at(0);
        QCOMPARE(state().at(1), last);
        setActive(middle, false); // a hole below the highest id
        QCOMPARE(state(), (QList<int> {before - 1, last}));
        setActive(middle, false); // twice changes nothing
        QCOMPARE(state(), (QList<int> {before - 1, last}));
        // With middle already inactive, the highest id skips the hole and drops to first.
        setActive(last, false); // the highest id falls past the hole
        QCOMPARE(state(), (QList<int> {before - 2, first}));
        QVERIFY(dm.invariantsHold());
        // Turning last on again restores both the count and the highest id.
        setActive(last, true);
        QCOMPARE(state(), (QList<int> {before - 1, last}));
        QVERIFY(dm.invariantsHold());
    }

    void newKWTrimsAndRejectsEmpty()
    {
        TDM dm;
        // A title of blanks is rejected and nothing is counted.
        QCOMPARE(dm.newKW(u"   "_s, false, false, 0, 0, 0, {}), kNoId);
        QCOMPARE(dm.countActiveKWs(), 0);
        const TId a = dm.newKW(u"  News  "_s, false, false, 0, 0, 0, {});
        QCOMPARE(dm.KW(a).title, u"News"_s);
        // Titles that differ only in case are separate tags, and the case-insensitive lookup
        // returns the lowest active id.
        const TId b = dm.newKW(u"news"_s, false, false, 0, 0, 0, {});
        QVERIFY(b != a);
        QCOMPARE(dm.arrayLocateKWinKWs(u"NEWS"_s), a); // lowest id wins
        dm.setKWactive(a, false);
        QCOMPARE(dm.arrayLocateKWinKWs(u"NEWS"_s), b);
        // Case folding covers non-ASCII letters too, so "üBER" finds "Über" and the old title is
        // no longer found.
        dm.setKWtitle(b, u"Über"_s);
        QCOMPARE(dm.arrayLocateKWinKWs(u"news"_s), kNoId);
        QCOMPARE(dm.arrayLocateKWinKWs(u"üBER"_s), b);
    }

    void locateURL_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << u"http://a.org/x"_s << u"http://a.org/x"_s << true;
        QTest::newRow("case") << u"HTTP://A.org/X"_s << u"http://a.ORG/x"_s << true;
        QTest::newRow("slash added") << u"http://a.org/x"_s << u"HTTP://a.org/x/"_s << true;
        QTest::newRow("slash dropped") << u"http://a.org/x/"_s << u"http://a.org/X"_s << true;
        // Only one trailing slash is bridged: the twin of "x//" is "x/", not "x".
        QTest::newRow("two slashes") << u"http://a.org/x"_s << u"http://a.org/x//"_s << false;
        QTest::newRow("other") << u"http://a.org/x"_s << u"http://a.org/y"_s << false;
        // An empty search string matches nothing.
        QTest::newRow("empty") << u"http://a.org/x"_s << QString() << false;
    }

    void locateURL()
    {
        QFETCH(QString, stored);
        QFETCH(QString, searched);
        QFETCH(bool, found);
        TDM dm;
        StoreBuilder sb(dm);
        // The bookmark under test gets id 2 rather than 1.
        sb.bm(u"http://first/"_s);
        const TId id = sb.bm(stored);
        QCOMPARE(dm.locateURL(searched), found ? id : kNoId);
    }

    void locateURLFollowsChanges()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId a = sb.bm(u"http://a/"_s);
        const TId b = sb.bm(u"http://A/"_s);
        // Both addresses match case-insensitively, and the lookup gives the lower active id.
        QCOMPARE(dm.locateURL(u"http://a/"_s), a); // first in id order
        dm.setBMactive(a, false);
        QCOMPARE(dm.locateURL(u"http://a/"_s), b);
        // setBMurl updates the index: the old address is no longer found, and the new one is found
        // without its slash.
        dm.setBMurl(b, u"http://b/"_s);
        QCOMPARE(dm.locateURL(u"http://a/"_s), kNoId);
        QCOMPARE(dm.locateURL(u"http://b"_s), b);
        // setBMdata with a new address reindexes the same way, and keyset 1 is the empty keyset.
        TBMpropsData p;
        p.BMid = b;
        p.newURL = u"http://c/"_s;
        p.newKSid = 1;
        dm.setBMdata(p);
        QCOMPARE(dm.locateURL(u"http://b/"_s), kNoId);
        QCOMPARE(dm.locateURL(u"http://c/"_s), b);
    }

    void recycleBin()
    {
        TDM dm;
        FakeClock clock;
        StoreBuilder sb(dm);
        sb.tag(u"a"_s);
        // recBinIDnoCreate only looks the bin tag up, while getKWrecBinID creates it on the first
        // call with its title, flags and creation date, then returns the same id.
        QCOMPARE(dm.recBinIDnoCreate(), kNoId);
        const TId bin = dm.getKWrecBinID();
        QCOMPARE(dm.KW(bin).title, u"Recycle Bin"_s);
        QVERIFY(dm.KW(bin).topTag && dm.KW(bin).recBinTag);
        QCOMPARE(dm.KW(bin).created, nowDate());
        QCOMPARE(dm.getKWrecBinID(), bin);
        // Any keyset containing the bin tag is in the bin, and checkArrayForRecBinKW applies the
        // same test to a raw list.
        const TId ks = dm.newKS({bin, 1});
        QVERIFY(dm.checkKSinRecBin(ks));
        QVERIFY(!dm.checkKSinRecBin(dm.newKS({1})));
        QVERIFY(dm.checkArrayForRecBinKW({1, bin}));
        QVERIFY(!dm.checkArrayForRecBinKW({1}));
    }

    void importNewBM()
    {
        TDM dm;
        FakeClock clock;
        StoreBuilder sb(dm);
        const TId bin = dm.getKWrecBinID();
        const TIdList t = sb.tagIds({u"a"_s, u"b"_s});
        const TId binned = dm.newBM(kNoId, dm.newKS({t[0], bin}), u"old"_s, u"http://x/"_s, {}, 10, 0, 20, 0);
        const TId plain = dm.newBM(kNoId, dm.newKS({t[0]}), u"p"_s, u"http://p/"_s, {}, 10, 0, 20, 0);

        // Known address with other tags: tags merged, taken out of the bin, later visit kept.
        QCOMPARE(dm.ImportNewBM(dm.newKS({t[1]}), u"new title"_s, u"HTTP://x"_s, u"c"_s, 1, 2, 30, 5), binned);
        QCOMPARE(dm.getKWsOfKS(dm.BM(binned).keysetID), (TIdList {t[0], t[1]}));
        QVERIFY(!dm.checkBMinRecBin(binned));
        QCOMPARE(dm.BM(binned).title, u"old"_s);
        QCOMPARE(dm.BM(binned).visited, 30.0);
        QCOMPARE(dm.BM(binned).created, 10.0);

        // Same keyset: ignored; an earlier visit does not overwrite.
        QCOMPARE(dm.ImportNewBM(dm.newKS({t[0]}), u"p2"_s, u"http://p/"_s, {}, 0, 0, 5, 0), plain);
        QCOMPARE(dm.BM(plain).visited, 20.0);

        const TId created = dm.ImportNewBM(dm.newKS({t[1]}), u"n"_s, u"http://n/"_s, {}, 1, 2, 3, 4);
        QVERIFY(dm.checkBMinBMs(created));
        // One import landed in each counter: created, merged and ignored, and totalRead sums them
        // to 3.
        QCOMPARE(dm.importCounters.bmCreated, 1);
        QCOMPARE(dm.importCounters.bmMerged, 1);
        QCOMPARE(dm.importCounters.bmIgnored, 1);
        QCOMPARE(dm.importCounters.totalRead(), 3);
    }

    void importNewKW()
    {
        TDM dm;
        FakeClock clock;
        const TId a = dm.newKW(u"Alpha"_s, false, false, 0, 0, 0, {});
        // The existing tag is found case-insensitively and updated (topTag set, assigned stamped),
        // and only the newly created Beta is counted for its origin.
        QCOMPARE(dm.ImportNewKW(u"alpha"_s, true, false, 0, 0, 0, {}, TImportOrigin::Folder), a);
        QVERIFY(dm.KW(a).topTag);
        QCOMPARE(dm.KW(a).assigned, nowDate());
        const TId b = dm.ImportNewKW(u"Beta"_s, false, false, 0, 0, 0, u"n"_s, TImportOrigin::Folder);
        QVERIFY(b > a);
        QCOMPARE(dm.importCounters.kwCreated[int(TImportOrigin::Folder)], 1);
        // A blank title is rejected on import as well.
        QCOMPARE(dm.ImportNewKW(u"  "_s, false, false, 0, 0, 0, {}, TImportOrigin::Folder), kNoId);
    }

    void reusedTagSlotForgetsOldKeysets()
    {
        TDM dm;
        StoreBuilder sb(dm);
        const TId a = sb.tag(u"a"_s);
        const TId ks = dm.newKS({a});
        dm.resetDBarrayKSsWorkData(ks);
        dm.setKSactive(ks, false);
        dm.setKWactive(a, false);
        const TId b = sb.tag(u"b"_s);
        // The freed tag slot is reused, and its keyset row starts empty instead of holding the old
        // keyset.
        QCOMPARE(b, a);
        QVERIFY(dm.tagKeysetsRow(b).isEmpty());
    }

    void tabulaRasa()
    {
        TDM dm;
        StoreBuilder sb(dm);
        sb.bm(u"http://a/"_s, {u"x"_s});
        dm.currentFilterSet.rows.append(TfilterZeile {TFilterGroup::And, false, {1}, false});
        dm.savedFilterSets.append(dm.currentFilterSet);
        // Wiping empties all three arrays to length 0, the lookups and the current and saved
        // filter sets, and the next non-empty keyset again gets id 2.
        dm.DatenTabulaRasa();
        QCOMPARE(dm.countBMslots(), 0);
        QCOMPARE(dm.countKWslots(), 0);
        QCOMPARE(dm.countKSslots(), 0);
        QCOMPARE(dm.countActiveBMs(), 0);
        QCOMPARE(dm.locateURL(u"http://a/"_s), kNoId);
        QCOMPARE(dm.arrayLocateKWinKWs(u"x"_s), kNoId);
        QVERIFY(dm.currentFilterSet.rows.isEmpty());
        QVERIFY(dm.savedFilterSets.isEmpty());
        QCOMPARE(dm.newKS({sb.tag(u"y"_s)}), 2);
    }

    void dates_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("mo");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("mi");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("value");
        // Days count from 1899-12-30 and the time of day is the fraction: noon on 1900-01-01 is 2
        // + 0.5, and 06:00 adds .25, away from zero before day 0 (-1.25).
        QTest::newRow("zero day") << 1899 << 12 << 30 << 0 << 0 << 0 << 0 << 0.0;
        QTest::newRow("noon") << 1900 << 1 << 1 << 12 << 0 << 0 << 0 << 2.5;
        QTest::newRow("2000") << 2000 << 1 << 1 << 6 << 0 << 0 << 0 << 36526.25;
        QTest::newRow("before zero") << 1899 << 12 << 29 << 6 << 0 << 0 << 0 << -1.25;
        // The value 0.0 here marks a row whose encoded number is not compared.
        QTest::newRow("ms") << 2026 << 3 << 14 << 23 << 59 << 59 << 999 << 0.0;
    }

    void dates()
    {
        QFETCH(int, y);
        QFETCH(int, mo);
        QFETCH(int, d);
        QFETCH(int, h);
        QFETCH(int, mi);
        QFETCH(int, s);
        QFETCH(int, ms);
        QFETCH(double, value);
        TDateTime v = -999;
        QVERIFY(encodeDateTime({y, mo, d, h, mi, s, ms}, v));
        // Value 0.0 means the number is not checked, except in the zero-day row, where 0 is the
        // expected result.
        if (value != 0.0 || (y == 1899 && d == 30))
            QCOMPARE(v, value);
        // Decoding must give back every part, down to the millisecond.
        const TDateParts p = decodeDateTime(v);
        QCOMPARE((QList<int> {p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec}),
            (QList<int> {y, mo, d, h, mi, s, ms}));
        if (v != 0) // 0 means no date
            QCOMPARE(dateTimeToQt(v).date(), QDate(y, mo, d));
    }

    void invalidDatesRejected()
    {
        TDateTime v = 0;
        // Each is rejected: 29 February of a non-leap year, month 13, hour 24 and year 0.
        QVERIFY(!encodeDateTime({2021, 2, 29, 0, 0, 0, 0}, v));
        QVERIFY(!encodeDateTime({2021, 13, 1, 0, 0, 0, 0}, v));
        QVERIFY(!encodeDateTime({2021, 1, 1, 24, 0, 0, 0}, v));
        QVERIFY(!encodeDateTime({0, 1, 1, 0, 0, 0, 0}, v));
    }

    void manyRecords()
    {
        // Past the old 16-bit limit ids, lookups and keysets stay right.
        TDM dm;
        // 70000 is more than the 65535 a 16-bit id can hold.
        const int n = 70000;
        TIdList tags;
        for (int i = 0; i < n; ++i)
            tags << dm.newKW(u"t%1"_s.arg(i), false, false, 0, 0, 0, {});
        QCOMPARE(tags.last(), n);
        // The uppercase search finds "t69999", whose id is n because ids start at 1.
        QCOMPARE(dm.arrayLocateKWinKWs(u"T69999"_s), n);
        for (int i = 0; i < n; ++i) {
            // Each keyset pairs tag i with tag i+1, and the last one wraps to {n, 1}, which is
            // stored sorted as {1, n}.
            const TId ks = dm.newKS({tags[i], tags[(i + 1) % n]});
            dm.newBM(kNoId, ks, {}, u"http://h/%1"_s.arg(i), {}, 0, 0, 0, 0);
        }
        QCOMPARE(dm.countActiveKSs(), n);
        // The address with an added slash is the twin of the stored one, so bookmark n is found.
        QCOMPARE(dm.locateURL(u"http://h/69999/"_s), n);
        QCOMPARE(dm.getKWsOfKS(dm.BM(n).keysetID), (TIdList {1, n}));
        QCOMPARE(dm.newKS({n, 1}), dm.BM(n).keysetID);
    }
};

QTEST_GUILESS_MAIN(tst_crkDB)
#include "tst_crkDB.moc"
