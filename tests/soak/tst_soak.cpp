// A seeded random driver of store operations that checks the data model's invariants after every batch.
// ZBT_SOAK_OPS sets the number of operations (10,000 by default), ZBT_SOAK_SEED the seed; a failure names
// both, so the run can be repeated.
#include "support/zbtTestSupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Drives one data model through a seeded random sequence of edits, tagging, deletions, undo/redo,
// filter changes, merges and save/load round trips, and after every 1000th operation and after the
// last it runs the filter cycle and calls checkInvariants. SoakList is the model's edit host. It
// registers itself when constructed and unregisters when destroyed, and its selected list is both
// the set of bookmarks an operation acts on and what merkeSelBMs copies into the bookmarks'
// selection flags. checkInvariants recounts records, checks the keyset tag lists and per-tag
// keyset rows against each other, checks URL lookup and checks every tag set, while checkDense
// runs only right after a load. Because a save/load replaces the model, the host is destroyed
// before the old model and created again for the new one.
class SoakList final : public IEditHost
{
public:
    explicit SoakList(TDM &dm)
        : m_dm(dm)
    {
        dm.setEditHost(this);
    }
    ~SoakList() override { m_dm.setEditHost(nullptr); }
    void merkeSelBMs() override
    {
        // Every active bookmark's flag is set or cleared, so a bookmark dropped from selected also
        // loses its flag.
        for (TId b = 1; b < m_dm.countBMslots(); ++b)
            if (m_dm.checkBMinBMs(b))
                m_dm.BMw(b).isSelected = selected.contains(b);
    }
    // The first selected id counts as focused, and kNoId is returned when nothing is selected.
    TId focusedBMid() const override { return selected.isEmpty() ? kNoId : selected.first(); }
    // There is no scrolled list, so the offset is always 0 and restoring a position does nothing.
    qint32 listScrollOffset() const override { return 0; }
    void restoreListPosition(TId, qint32) override { }
    TIdList selected;

private:
    TDM &m_dm;
};

// The address a bookmark is found under, and its twin by the trailing "/" rule.
QString twinOf(const QString &url)
{
    return url.endsWith(u'/') ? url.chopped(1) : url + u'/';
}

// Empty when every invariant holds, else what is wrong.
QString checkInvariants(TDM &dm)
{
    if (!dm.invariantsHold())
        return u"invariantsHold() is false"_s;
    // These are recounted from the slots and compared against the model's own counters further
    // down.
    qint32 bms = 0, kws = 0, kss = 0;
    for (TId t = 1; t < dm.countKWslots(); ++t)
        kws += dm.checkKWinKWs(t) ? 1 : 0;
    // Keyed by the full tag list, so two active keysets with identical tags collide here.
    std::map<TIdList, TId> sets;
    QHash<TId, QSet<TId>> inverse; // tag -> active keysets holding it
    for (TId ks = 1; ks < dm.countKSslots(); ++ks) {
        if (!dm.checkKSinKSs(ks))
            continue;
        ++kss;
        const TIdList tags = dm.getKWsOfKSconst(ks);
        for (qsizetype i = 0; i < tags.size(); ++i) {
            if (!dm.checkKWinKWs(tags[i]))
                return u"keyset %1 holds inactive tag %2"_s.arg(ks).arg(tags[i]);
            // Requiring a strict increase catches both cases: {3,2} is unsorted and {3,3} is
            // doubled, and in each 3 >= the next tag.
            if (i > 0 && tags[i - 1] >= tags[i])
                return u"keyset %1 tags not sorted or doubled"_s.arg(ks);
            inverse[tags[i]].insert(ks);
        }
        // emplace keeps the existing entry, so on a collision it points at the earlier keyset.
        const auto [it, fresh] = sets.emplace(tags, ks);
        if (!fresh)
            return u"keysets %1 and %2 have the same tags"_s.arg(it->second).arg(ks);
    }
    for (TId t = 1; t < dm.countKWslots(); ++t) {
        if (!dm.checkKWinKWs(t))
            continue;
        QSet<TId> row;
        // Cells below 1 and inactive keysets are free or stale cells and are skipped, so only
        // active entries are compared.
        for (TId ks : dm.tagKeysetsRow(t)) {
            if (ks < 1 || !dm.checkKSinKSs(ks))
                continue;
            if (row.contains(ks))
                return u"tagKeysets row of tag %1 holds keyset %2 twice"_s.arg(t).arg(ks);
            row.insert(ks);
        }
        // inverse.value gives an empty set for a tag in no keyset, so such a tag's row must hold
        // no active keyset.
        if (row != inverse.value(t))
            return u"tagKeysets row of tag %1 is not the inverse of keysetTags"_s.arg(t);
    }
    for (TId b = 1; b < dm.countBMslots(); ++b) {
        if (!dm.checkBMinBMs(b))
            continue;
        ++bms;
        const TBMarrayData &r = dm.BM(b);
        if (!dm.checkKSinKSs(r.keysetID))
            return u"bookmark %1 has inactive keyset %2"_s.arg(b).arg(r.keysetID);
        // Each lookup must return this very bookmark, so two active bookmarks sharing an address
        // or twin cannot both pass.
        if (dm.locateURL(r.url) != b)
            return u"bookmark %1 not found under %2"_s.arg(b).arg(r.url);
        if (dm.locateURL(twinOf(r.url)) != b)
            return u"bookmark %1 not found under %2"_s.arg(b).arg(twinOf(r.url));
    }
    if (bms != dm.countActiveBMs() || kws != dm.countActiveKWs() || kss != dm.countActiveKSs())
        return u"counters %1/%2/%3 but recount %4/%5/%6"_s.arg(dm.countActiveBMs())
            .arg(dm.countActiveKWs())
            .arg(dm.countActiveKSs())
            .arg(bms)
            .arg(kws)
            .arg(kss);
    // Returns false at the first inactive tag in any row of the set.
    auto setOk = [&dm](const TtagZset &set) {
        for (const TfilterZeile &z : set.rows)
            for (TId t : z.tags)
                if (!dm.checkKWinKWs(t))
                    return false;
        return true;
    };
    if (!setOk(dm.currentFilterSet) || !setOk(dm.currentAssignSet) || !setOk(dm.currentSelectSet))
        return u"a current tag set holds an inactive tag"_s;
    // Saved sets marked Deleted are exempt, and only the filter and assign lists are checked.
    for (const QList<TtagZset> *list : {&dm.savedFilterSets, &dm.savedAssignSets})
        for (const TtagZset &set : *list)
            if (set.kind != TZSKind::Deleted && !setOk(set))
                return u"saved set \"%1\" holds an inactive tag"_s.arg(set.name);
    for (const TbackFwdData &h : dm.backFwdHistory)
        if (!setOk(h.filterSet))
            return u"a history entry holds an inactive tag"_s;
    return {};
}

// After a load, ids are dense: 1..n for bookmarks and tags.
QString checkDense(const TDM &dm)
{
    // Highest id equals the count only without holes: active ids {1,2,4} give highest 4 but count
    // 3.
    if (dm.getHighestAktivBMid() != dm.countActiveBMs())
        return u"bookmark ids not dense after loading"_s;
    if (dm.getHighestAktivKWid() != dm.countActiveKWs())
        return u"tag ids not dense after loading"_s;
    return {};
}

} // namespace

class tst_soak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomOperationsKeepTheModelConsistent();
};

void tst_soak::randomOperationsKeepTheModelConsistent()
{
    // An unparsable value yields 0, which leaves the loop empty, and the final check then has no
    // bookmarks to find.
    const qint64 ops
        = qEnvironmentVariableIsSet("ZBT_SOAK_OPS") ? qEnvironmentVariable("ZBT_SOAK_OPS").toLongLong() : 10'000;
    const quint32 seed
        = qEnvironmentVariableIsSet("ZBT_SOAK_SEED") ? qEnvironmentVariable("ZBT_SOAK_SEED").toUInt() : 20261212u;
    // Every random choice comes from this one generator, so the seed reproduces the sequence of
    // operations.
    QRandomGenerator rng(seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeMessages msgs; // questions of the reader answered Yes/OK
    // Advanced by 7 seconds per operation, so dates taken through nowDate differ between
    // operations.
    FakeClock clock;
    auto dm = std::make_unique<TDM>();
    auto list = std::make_unique<SoakList>(*dm);
    dm->useRecycleBin = [] { return true; };

    // Builds the failure text with seed, operation count and failing operation, as 8-bit data for
    // QVERIFY2.
    auto where = [&](qint64 op, const QString &what) {
        return u"seed %1 (ZBT_SOAK_SEED=%1 ZBT_SOAK_OPS=%2), operation %3: %4"_s.arg(seed)
            .arg(ops)
            .arg(op)
            .arg(what)
            .toLocal8Bit();
    };
    // Draws up to 8 ids in [1, slots) and returns the first one the predicate accepts. With slots
    // <= 1 there is no id 1, and a miss returns kNoId, which every caller treats as a skip.
    auto pick = [&](TId slots, auto active) {
        if (slots <= 1)
            return kNoId;
        for (int tries = 0; tries < 8; ++tries) {
            const TId id = TId(rng.bounded(1, slots));
            if (active(id))
                return id;
        }
        return kNoId;
    };
    auto anyBM = [&] { return pick(dm->countBMslots(), [&](TId id) { return dm->checkBMinBMs(id); }); };
    auto anyKW = [&] {
        // The recycle-bin tag is never picked, so it is never tagged, filtered on or deleted by
        // hand.
        return pick(dm->countKWslots(), [&](TId id) { return dm->checkKWinKWs(id) && !dm->checkKWidIsRecBin(id); });
    };
    auto someBMs = [&] {
        TIdList ids;
        // Makes 1 to 5 draws, and misses and repeats are dropped, so the list can still come out
        // empty.
        const int n = int(rng.bounded(1, 6));
        for (int i = 0; i < n; ++i) {
            const TId b = anyBM();
            if (b != kNoId && !ids.contains(b))
                ids.append(b);
        }
        return ids;
    };
    auto someTags = [&] {
        TIdList tags;
        // Picks 0 to 3 tags, sorted; an empty list is passed to newKS as the empty keyset.
        const int n = int(rng.bounded(0, 4));
        for (int i = 0; i < n; ++i) {
            const TId t = anyKW();
            if (t != kNoId && !tags.contains(t))
                tags.append(t);
        }
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    // Alternates the reload between two files, cycle0 and cycle1.
    int saved = 0;
    for (qint64 op = 1; op <= ops; ++op) {
        clock.advanceSecs(7);
        // The thresholds below split 0..99 into shares: 25 new bookmark, 10 new tag, 15 tagging, 8
        // keyset, 6 bin, 4 delete, 3 tag delete, 7 undo/redo, 10 filter, 4 merge, 3 save/load and
        // 5 plain cycle.
        const quint32 kind = rng.bounded(100);
        if (kind < 25) { // new bookmark, sometimes under the twin address of an existing one
            // 50 hosts times 400 paths keeps repeats frequent, and one address in three gets a
            // trailing slash, so twins occur.
            QString url = u"https://s%1.org/p%2"_s.arg(rng.bounded(50)).arg(rng.bounded(400));
            if (rng.bounded(3) == 0)
                url += u'/';
            // locateURL also matches the twin, so an address whose twin is stored is skipped too.
            if (dm->locateURL(url) == kNoId)
                dm->newBM(kNoId, dm->newKS(someTags()), u"title %1"_s.arg(op), url, {}, nowDate(), 0, 0, 0);
        } else if (kind < 35) { // new tag
            const QString title = u"tag%1"_s.arg(rng.bounded(300));
            if (dm->arrayLocateKWinKWs(title) == kNoId)
                dm->newKW(title, rng.bounded(5) == 0, false, nowDate(), 0, 0, {});
        } else if (kind < 50) { // add or remove a tag on some bookmarks
            list->selected = someBMs();
            const TId t = anyKW();
            if (t != kNoId && !list->selected.isEmpty()) {
                // Which argument carries the tag is chosen at random, and the other one is 0.
                if (rng.bounded(2))
                    dm->addRemoveKWfromBMs(t, 0, list->selected);
                else
                    dm->addRemoveKWfromBMs(0, t, list->selected);
            }
        } else if (kind < 58) { // set a keyset
            list->selected = someBMs();
            if (!list->selected.isEmpty())
                dm->setKSforBMs(dm->newKS(someTags()), list->selected);
        } else if (kind < 64) { // into the recycle bin
            const TId b = anyBM();
            if (b != kNoId)
                dm->silentDeleteBM(b);
        } else if (kind < 68) { // delete bookmarks
            list->selected = someBMs();
            if (!list->selected.isEmpty())
                dm->deleteBMs(list->selected);
        } else if (kind < 71) { // delete a tag as the main window does: off every bookmark, then the tag
            const TId t = anyKW();
            if (t != kNoId) {
                // The tag is taken off every bookmark first, and only then is it deleted.
                dm->removeTagFromAllBMs(t);
                dm->deleteKW(t);
            }
        } else if (kind < 78) { // undo or redo
            // Called only when there is something to undo or redo.
            if (dm->undoEnabled() || dm->redoEnabled())
                dm->undoRedoBMsKSs();
        } else if (kind < 88) { // filter change, remembered in the history, sometimes saved as a set
            dm->setTagsAsFilterSet(someTags(), rng.bounded(2));
            dm->runFilterCycle();
            // Only non-empty filter sets are saved, each named after its operation number.
            if (rng.bounded(10) == 0 && !dm->currentFilterSet.rows.isEmpty()) {
                TtagZset set = dm->currentFilterSet;
                set.name = u"set%1"_s.arg(op);
                dm->savedFilterSets.append(set);
            }
        } else if (kind < 92) { // merge a small file through the reader
            // Built from the same address and tag pools, so the merge meets known addresses and
            // tags, and every merged bookmark carries "merged".
            TDM other;
            StoreBuilder b(other);
            for (int i = 0; i < 5; ++i)
                b.bm(u"https://s%1.org/p%2"_s.arg(rng.bounded(50)).arg(rng.bounded(400)),
                    {u"tag%1"_s.arg(rng.bounded(300)), u"merged"_s});
            const QString file = dir.filePath(u"merge.xzbt"_s);
            QVERIFY2(other.xmlSaveData(false, file).ok, where(op, u"merge file not written"_s).constData());
            QVERIFY2(dm->xmlLoadData(false, file, 0).ok(), where(op, u"merge failed"_s).constData());
        } else if (kind < 95) { // save and load
            // Recounts the counters before writing the file.
            dm->runFilterCycle();
            const QString file = dir.filePath(u"cycle%1.xzbt"_s.arg(saved++ % 2));
            QVERIFY2(dm->xmlSaveData(false, file).ok, where(op, u"save failed"_s).constData());
            // Taken before the old model is dropped, and compared with the count after loading.
            const qint32 before = dm->countActiveBMs();
            // The host goes first, because its destructor calls setEditHost on the model it holds.
            list.reset();
            dm = std::make_unique<TDM>();
            list = std::make_unique<SoakList>(*dm);
            // Set again because the fresh model is a new object.
            dm->useRecycleBin = [] { return true; };
            QVERIFY2(dm->xmlLoadData(true, file, 0).ok(), where(op, u"load failed"_s).constData());
            QVERIFY2(dm->countActiveBMs() == before, where(op, u"bookmarks lost in a save/load cycle"_s).constData());
            const QString dense = checkDense(*dm);
            QVERIFY2(dense.isEmpty(), where(op, dense).constData());
        } else { // counters recounted by the filter cycle
            dm->runFilterCycle();
        }
        // Checks run only every 1000 operations and at the end, so a failure can surface up to 999
        // operations after its cause.
        if (op % 1000 == 0 || op == ops) {
            dm->runFilterCycle();
            const QString why = checkInvariants(*dm);
            QVERIFY2(why.isEmpty(), where(op, why).constData());
        }
    }
    // Guards against a run that ends with no bookmarks.
    QVERIFY(dm->countActiveBMs() > 0);
}

QTEST_GUILESS_MAIN(tst_soak)
#include "tst_soak.moc"
